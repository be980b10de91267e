; Exercise 4: add up a table of eight bytes, the result in r2:r3
        .org    0ch
start:  ld      r0, #8          ; count
        ld      r4, #HIGH table
        ld      r5, #LOW table
        clr     r2
        clr     r3
.next:  ldc     r1, @rr4
        incw    rr4
        add     r3, r1
        adc     r2, #0
        djnz    r0, .next
done:   jr      $               ; stop here
table:  .db     10, 20, 30, 40, 50, 60, 70, 80
        .end
