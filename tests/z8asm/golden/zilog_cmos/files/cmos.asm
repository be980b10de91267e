; cmos.asm -- a Z86C08 sleeping between timer interrupts
                CPU     Z86C08

FLAGS_SAVE      EQU     70H
TICKS           SET     0
TICKS           SET     TICKS + 1       ; SET may be redefined

                ORG     0
                DW      0, 0, 0, 0, tick, 0     ; IRQ4 = T0

                ORG     0CH
init:           LD      SPL, #80H
                LD      P01M, #04H
                LD      PRE0, #(4 SHL 2) OR 1
                LD      T0, #250
                LD      TMR, #00000011B
                LD      IMR, #10H
                EI
sleep:          WDT
                NOP                     ; a NOP right before HALT and STOP
                HALT
                JR      sleep

tick:           PUSH    FLAGS
                INC     FLAGS_SAVE
                WDH
                POP     FLAGS
                IRET

                NOP
                STOP
                END
                this text is never read
