; lights.asm: blink the green LED; the debug build lights the red one as well
; and blinks ten times faster, so that a logic probe catches it.
;   make            lights.hex, the release build
;   make debug      lights-debug.hex, assembled with -D DEBUG

        INCLUDE "board.inc"

        IFDEF   DEBUG
PAUSE:  EQU     20
SHOW:   EQU     GREEN|RED
        ELSE
PAUSE:  EQU     200
SHOW:   EQU     GREEN
        ENDIF

        ORG     $000C
START:  DI
        LD      P01M,#%00000100 ; internal stack
        LD      SPL,#$80
        SRP     #$10
        LD      P2M,#0          ; port 2: outputs
        CLR     P2
LOOP:   XOR     P2,#SHOW
        WAIT    PAUSE
        JR      LOOP
