; uart.asm -- polled serial I/O on the Z8 UART, 9600 baud at 7.3728 MHz
; written for a multi-target assembler: lower case, 0x numbers, C operators

        processor z8

SIO     equ 0xF0
TMR     equ 0xF1
PRE0    equ 0xF5
P3M     equ 0xF7
IRQ     equ 0xFA
IMR     equ 0xFB
SPL     equ 0xFF

BAUD    =   6                   ; T0 count: 7372800 / (128 * 1 * 6) = 9600
CR      =   0x0D
LF      =   0x0A
rxbuf   =   0x22                ; register-file buffer pointer (r2; r0 holds the byte)
count   =   0x21

        org 0x000c
start:
        di
        ld  SPL, #0x80
        ld  P3M, #0x40          ; serial on
        ld  T0, #BAUD
        ld  PRE0, #(1 << 2) | 1 ; divide by 1, modulo-N
        ld  TMR, #0x03          ; load and enable T0
        ei                      ; IRQ register thaws after the first EI
        di
        srp #0x20
        assume rp:0x20
        clr count               ; working register r1 now
        ld  rxbuf, #0x40
loop:
        call getc
        cp  r0, #'\r'
        jr  eq, eol
        cp  r0, #' '
        jr  ult, loop           ; drop control characters
        ld  @rxbuf, r0
        inc rxbuf
        inc count
        call putc
        jr  loop
eol:
        ld  r0, #CR
        call putc
        ld  r0, #LF
        call putc
        jr  start

; getc: wait for a received byte (IRQ3), return it in r0
getc:
        tm  IRQ, #1 << 3
        jr  z, getc
        and IRQ, #~(1 << 3) & 0xFF
        ld  r0, SIO
        ret

; putc: send r0, wait for the transmit done flag (IRQ4)
putc:
        ld  SIO, r0
1$:     tm  IRQ, #0x10
        jr  z, 1$
        and IRQ, #0xEF
        ret

        end
