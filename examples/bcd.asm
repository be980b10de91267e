; bcd.asm: decimal arithmetic with DA. Adds 1 to 99 in binary-coded decimal into r4:r5 (4950),
; then subtracts that sum from 9999 into r6:r7 (5049), and stops in a jump to itself.

        ORG     0
        DW      NOINT,NOINT,NOINT,NOINT,NOINT,NOINT ; IRQ0 to IRQ5: none is enabled

        ORG     $000C
START:  DI
        SRP     #$10
        LD      R0,#$01         ; n, two BCD digits
        CLR     R4              ; the sum: high digits in r4, low digits in r5
        CLR     R5
LOOP:   ADD     R5,R0
        DA      R5              ; D = 0 after ADD: the adjust for an addition
        ADC     R4,#0           ; the decimal carry into the high digits
        DA      R4
        ADD     R0,#1           ; n + 1 with ADD, not INC: DA needs its H and C
        DA      R0              ; 99 + 1 gives 00: the loop ends
        JR      NZ,LOOP

        LD      R7,#$99         ; 9999 - the sum
        SUB     R7,R5
        DA      R7              ; D = 1 after SUB: the adjust for a subtraction
        LD      R6,#$99
        SBC     R6,R4
        DA      R6
DONE:   JR      DONE

NOINT:  IRET
