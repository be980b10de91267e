; timer.asm: count the interrupts of timer 0. T0 runs modulo-N and ends its count every 10 ms;
; each end of count enters TICK, which counts in r4 and shows the count on port 2. After ten
; ticks the program turns interrupts off and stops in a jump to itself.

        DEF     P2 R:$02        ; port 2 data
        DEF     TMR R:$F1       ; timer mode
        DEF     T0 R:$F4        ; timer 0 count
        DEF     PRE0 R:$F5      ; timer 0 prescaler and count mode
        DEF     P01M R:$F8
        DEF     IMR R:$FB       ; interrupt mask
        DEF     SPL R:$FF

; 8 MHz crystal: the prescaler is clocked every 4 internal clocks, once a microsecond;
; 40 x 250 of them are 10 ms.
PRESCAL: EQU    40
COUNT:  EQU     250
TICKS:  EQU     10
TIMER:  EQU     %00010000       ; IRQ4: T0 has ended its count

        ORG     0
        DW      NOINT,NOINT,NOINT,NOINT,TICK,NOINT ; IRQ0 to IRQ5

        ORG     $000C
START:  DI
        LD      P01M,#%00000100 ; internal stack
        LD      SPL,#$80
        SRP     #$10
        CLR     R4              ; r4 counts the ticks
        LD      PRE0,#PRESCAL*4+1 ; prescaler in bits 7-2, bit 0: modulo-N
        LD      T0,#COUNT
        LD      TMR,#%00000011  ; load T0 and start it
        LD      IMR,#TIMER
        EI
WAIT:   CP      R4,#TICKS
        JR      C,WAIT          ; below TICKS: go on waiting
        DI
DONE:   JR      DONE            ; with interrupts off, the end of the program

; IRQ4: one more tick.
TICK:   INC     R4
        LD      P2,R4
        IRET

NOINT:  IRET
