;;; tables.asm -- message and jump tables, Zilog-style numbers
        .cpu    Z8681
        .radix  10

NMSG    .equ    3
        .org    1000H

msgtab: .dw     msg0, msg1, msg2        ; pointers, high byte first
        .db     HIGH msgtab, LOW msgtab
        .db     high(msg2), low(msg2)
        .byte   hi(end_of_text), lo(end_of_text)
        .db     .H msg1, .L msg1

msg0:   .ascii  "Ready; type a, b or c"
        .db     13,10,0
msg1:   .asciz  'It''s done'
msg2:   .db     "OK",13,10,0, "tab\there", 0
end_of_text:

        .align  16
bits:   .db     0b0000_0001, 0b0000_0010, 00000100B, 1000b
        .db     0x10, 020h, %30, 64, 'A', '\n', ''''
        .defs   4
        .blkb   2
words:  .defw   0ABCDh, -1, $, $+2
        .word   (NMSG * 2) + 1, NMSG MOD 2, 17 / 3
        .dw     1 SHL 4, 256 SHR 4, 5 <> 6, 5 = 5, 7 AND 3, 4 OR 1, 6 XOR 3

show:   ld      r4, #HIGH msgtab
        ld      r5, #LOW msgtab
        ldc     r0, @rr4
        ldci    @r6, @rr4
        jp      @rr4
        end
