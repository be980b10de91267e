; blink.asm: blink an LED on port 2, bit 0, timed by a software delay loop.
; The Z8 starts at $000C after reset; its six interrupt vectors sit below that.

        DEF     P2 R:$02        ; port 2 data
        DEF     P2M R:$F6       ; port 2 mode: a 0 bit makes its pin an output
        DEF     P01M R:$F8      ; ports 0 and 1 mode, stack selection
        DEF     SPL R:$FF       ; stack pointer

LED:    EQU     %00000001       ; the LED's bit in port 2
OUTCNT: EQU     200             ; delay: outer and inner loop counts
INCNT:  EQU     250

        ORG     0
VECTORS: DW     NOINT,NOINT,NOINT,NOINT,NOINT,NOINT ; IRQ0 to IRQ5

        ORG     $000C
START:  DI                      ; this program uses no interrupts
        LD      P01M,#%00000100 ; internal stack, ports 0 and 1 drive outputs
        LD      SPL,#$80        ; the stack grows down from register $7F
        SRP     #$10            ; working registers r0-r15 are $10-$1F
        LD      P2M,#0          ; every pin of port 2 drives an output
        CLR     P2              ; LED off
        LD      R4,#0           ; r4 counts the blinks

LOOP:   XOR     P2,#LED         ; toggle the LED
        INC     R4
        CALL    DELAY
        JP      LOOP

; Wait OUTCNT x INCNT turns of the inner loop; r2 and r3 are kept.
DELAY:  PUSH    R2
        PUSH    R3
        LD      R2,#OUTCNT
DLY1:   LD      R3,#INCNT
DLY2:   DJNZ    R3,DLY2
        DJNZ    R2,DLY1
        POP     R3
        POP     R2
        RET

NOINT:  IRET                    ; no interrupt is enabled; return if one fires
