; echo.asm: echo every byte that arrives on the Z8's serial port, 9600 baud, 8N1.
; Through interrupts: a byte's arrival (IRQ3) enters RECEIVE, which sends it back. The
; transmitter is polled: IRQ4 stays masked and PUTC reads its request from IRQ.

        DEF     SIO R:$F0       ; serial data, received and sent
        DEF     TMR R:$F1       ; timer mode
        DEF     T0 R:$F4        ; timer 0 count: the baud-rate divider
        DEF     PRE0 R:$F5      ; timer 0 prescaler and count mode
        DEF     P3M R:$F7       ; port 3 mode: serial I/O on P30 and P37
        DEF     P01M R:$F8
        DEF     IRQ R:$FA       ; interrupt requests
        DEF     IMR R:$FB       ; interrupt mask
        DEF     SPL R:$FF

; 7.3728 MHz crystal: 7372800 / (128 x PRESCAL x BAUDDIV) = 9600.
PRESCAL: EQU    1
BAUDDIV: EQU    6
SERIN:  EQU     %00001000       ; IRQ3: a byte has arrived
SEROUT: EQU     %00010000       ; IRQ4: the last byte has gone out
CR:     EQU     13
LF:     EQU     10

        ORG     0
        DW      NOINT,NOINT,NOINT,RECEIVE,NOINT,NOINT ; IRQ0 to IRQ5

        ORG     $000C
START:  DI
        LD      P01M,#%00000100 ; internal stack
        LD      SPL,#$80
        SRP     #$10
        LD      PRE0,#PRESCAL*4+1 ; prescaler in bits 7-2, bit 0: modulo-N
        LD      T0,#BAUDDIV
        LD      TMR,#%00000011  ; load T0 and start it
        LD      P3M,#%01000000  ; serial in on P30, out on P37, no parity
        LD      IMR,#0          ; no source yet: the greeting is polled out
        EI                      ; IRQ records requests only after an EI,
        DI                      ; and DI keeps them from interrupting
        LD      R2,#BANNER!H    ; rr2 points at the greeting in program memory
        LD      R3,#BANNER!L
        CALL    PUTS
        LD      IMR,#SERIN      ; from now on a received byte interrupts
        EI
IDLE:   JR      IDLE            ; everything happens in RECEIVE

; IRQ3: send the byte back; a return gets its line feed.
RECEIVE: LD     R0,SIO
        CALL    PUTC
        CP      R0,#CR
        JR      NZ,RECV9
        LD      R0,#LF
        CALL    PUTC
RECV9:  IRET

; Send r0 and wait until it has gone.
PUTC:   LD      SIO,R0
PUTC1:  TM      IRQ,#SEROUT
        JR      Z,PUTC1
        AND     IRQ,#$FF-SEROUT
        RET

; Send the text at rr2 in program memory, up to its zero byte.
PUTS:   LDC     R0,@RR2
        INCW    RR2
        OR      R0,R0           ; the zero byte?
        JR      Z,PUTS9
        CALL    PUTC
        JR      PUTS
PUTS9:  RET

NOINT:  IRET

BANNER: DB      'Z8 echo at 9600 baud',CR,LF,0
