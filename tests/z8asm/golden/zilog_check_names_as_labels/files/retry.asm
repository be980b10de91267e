; retry.asm -- a serial driver's exits, written before the assembler had its
; own checks: ERROR, WARNING and ASSERT are labels in column 1, and a macro is
; named error

TIMEOUT equ     250

error   macro   code
        ld      r15,#code
        jp      assert
        endm

        org     0x0c
start:  ld      r1,#TIMEOUT
wait:   tm      0xfa,#0x10
        jr      nz,got
        djnz    r1,wait
        error   1               ; the macro
got:    ld      r0,0xf0
        cp      r0,#0x1b
        jr      nz,assert
ERROR   ld      r15,#3          ; a label before a mnemonic
WARNING error   2               ; before a macro call
Warning if      TIMEOUT > 200   ; before a condition
        jp      ERROR
        endif
assert                          ; before nothing
        jr      assert
ASSERT  db      'E',0           ; before a directive
        dw      WARNING,Warning,ASSERT
