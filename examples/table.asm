; table.asm: a decimal counter on a seven-segment display at port 2. Two switches on
; port 0 pick a command (0 up, 1 down, 2 clear), run once per change of the switches
; through a jump table of DW words; the digit's segment pattern comes from a DB table,
; and the last four patterns are kept in the register file.

        DEF     P0 R:$00        ; port 0: the command switches on P00 and P01
        DEF     P2 R:$02        ; port 2: segments a to g on P20 to P26
        DEF     P2M R:$F6
        DEF     P01M R:$F8
        DEF     SPL R:$FF
        DEF     DIGITS R:$20    ; four segment patterns, $20 the newest
        DEF     COUNT R4        ; the count, 0 to 9
        DEF     LAST R8         ; the switches as last read

NCMDS:  EQU     3

        ORG     0
        DW      NOINT,NOINT,NOINT,NOINT,NOINT,NOINT

        ORG     $000C
START:  DI
        LD      P01M,#%00000101 ; internal stack, P00-P03 inputs
        LD      SPL,#$80
        SRP     #$10
        LD      P2M,#0
        CLR     COUNT
        LD      LAST,#NCMDS     ; as if no command had been set
        CLR     R0              ; blank the four kept digits
        LD      R1,#4
BLANK:  LD      DIGITS-1(R1),R0
        DJNZ    R1,BLANK

MAIN:   LD      R0,P0           ; read the switches
        AND     R0,#%00000011
        CP      R0,LAST
        JR      Z,MAIN          ; wait for a change
        LD      LAST,R0
        CP      R0,#NCMDS
        JR      UGE,MAIN        ; 3 is no command
        ADD     R0,R0           ; the table holds words
        LD      R2,#JUMPS!H
        LD      R3,#JUMPS!L
        ADD     R3,R0
        ADC     R2,#0
        LDC     R6,@RR2         ; the handler's address, high byte first
        INCW    RR2
        LDC     R7,@RR2
        CALL    @RR6
        CALL    SHOW
        JR      MAIN

UP:     INC     COUNT
        CP      COUNT,#10
        JR      NZ,UP9
CLEAR:  CLR     COUNT
UP9:    RET

DOWN:   DEC     COUNT
        JR      PL,DOWN9
        LD      COUNT,#9
DOWN9:  RET

; Drive port 2 with the count's pattern and keep it as the newest of four digits.
SHOW:   LD      R2,#SEGMENTS!H
        LD      R3,#SEGMENTS!L
        ADD     R3,COUNT
        ADC     R2,#0
        LDC     R0,@RR2
        LD      P2,R0
        LD      R1,#3           ; move $22 to $23, $21 to $22, $20 to $21
SHOW1:  LD      R5,DIGITS-1(R1)
        LD      DIGITS(R1),R5
        DJNZ    R1,SHOW1
        LD      DIGITS,R0
        RET

NOINT:  IRET

;                 0   1   2   3   4   5   6   7   8   9
SEGMENTS: DB    $3F,$06,$5B,$4F,$66,$6D,$7D,$07,$7F,$6F
SPARE:  DS      6               ; room for the patterns of A to F
JUMPS:  DW      UP,DOWN,CLEAR
