;*****************************************************************
;*  BLINKER.ASM  - toggles P2.0 with a software delay            *
;*  Z8601 @ 8 MHz                                                *
;*****************************************************************
        .TITLE  "Port blinker"
        CPU     Z8601

DELAYCNT EQU    200             ; outer loop count
LED     .EQU    %01             ; bit 0 of port 2

        .ORG    %0000
        .WORD   IRQ_STUB, IRQ_STUB, IRQ_STUB
        .WORD   IRQ_STUB, IRQ_STUB, IRQ_STUB

        .ORG    %000C
RESET:  DI
        LD      P2M,#%00        ; port 2 all outputs
        LD      P01M,#%04       ; internal stack
        LD      SPL,#%80
        SRP     #%10            ; working group 1
        CLR     P2
MAIN:   XOR     P2,#LED
        CALL    DELAY
        JR      MAIN

DELAY:  LD      r0,#DELAYCNT
.outer: LD      r1,#0FFh
.inner: NOP
        DJNZ    r1,.inner
        DJNZ    r0,.outer
        RET

IRQ_STUB:
        IRET
        END
