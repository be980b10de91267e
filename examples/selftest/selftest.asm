; selftest.asm: a firmware test as a CI runs it. It adds up the bytes of a table in program
; memory, keeps the sum in register $30, and ends in PASS when the sum is the one the table
; was built for, in FAIL when not. `make test` runs it in the simulator: --until PASS is
; status 0, --break FAIL status 4, and --expect checks the sum that it left.

        DEF     SUM R:$30       ; the result, for --expect

        ORG     0
        DW      NOINT,NOINT,NOINT,NOINT,NOINT,NOINT ; IRQ0 to IRQ5: none is enabled

        ORG     $000C
START:  DI
        SRP     #$10
        LD      R6,#TABLE!H     ; rr6 walks the table
        LD      R7,#TABLE!L
        LD      R2,#ENTRIES     ; r2 counts the bytes left
        CLR     SUM
NEXT:   LDC     R0,@RR6         ; r0 = the byte
        INCW    RR6
        ADD     SUM,R0
        DJNZ    R2,NEXT
        CP      SUM,#CHECK
        JR      EQ,PASS
        JR      FAIL

PASS:   JR      PASS
FAIL:   JR      FAIL

NOINT:  IRET

TABLE:  DB      $01,$02,$04,$08,$10,$20
ENTRIES: EQU    6
CHECK:  EQU     $3F
