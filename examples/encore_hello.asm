; encore_hello.asm: a greeting on UART0 of a Z8 Encore! part, then an echo of every byte that
; arrives, through the UART's receive interrupt. eZ8 code in the chip maker's notation:
;       z8asm encore_hello --syntax=zilog
; 57600 baud, 8N1, from an 18.432 MHz system clock; UART0 on PA4 (RXD0) and PA5 (TXD0).

        cpu     eZ8

; The peripherals sit at F00h-FFFh: 12-bit addresses, which the X and ER forms reach.
U0TXD   equ     0F40h           ; UART0 transmit data (written)
U0RXD   equ     0F40h           ; UART0 receive data (read)
U0STAT0 equ     0F41h           ; status: bit 7 a byte has arrived, bit 2 transmitter empty
U0CTL0  equ     0F42h           ; control: bit 7 transmit enable, bit 6 receive enable
U0CTL1  equ     0F43h
U0BRH   equ     0F46h           ; baud-rate divisor, high and low byte
U0BRL   equ     0F47h
IRQ0ENH equ     0FC1h           ; interrupt enables of IRQ0, high and low bit of each
IRQ0ENL equ     0FC2h
PAADDR  equ     0FD0h           ; port A: which sub-register PACTL reaches
PACTL   equ     0FD1h

PA_AF   equ     02h             ; port A sub-register: alternate function
U0RXI   equ     10h             ; IRQ0 bit 4: UART0 has received a byte
TDRE    equ     2               ; U0STAT0 bit: the transmit register is empty
BRG     equ     20              ; 18432000 / (16 x 57600)
CR      equ     13
LF      equ     10

; The vector table: the flash option bytes, then a word per vector.
        org     0000h
        db      0FFh,0FFh       ; option bytes: the erased defaults
        dw      start           ; 0002h reset
        dw      no_int          ; 0004h watchdog timer
        dw      no_int          ; 0006h illegal instruction
        dw      no_int          ; 0008h timer 2
        dw      no_int          ; 000Ah timer 1
        dw      no_int          ; 000Ch timer 0
        dw      receive         ; 000Eh UART0 receive
        dw      no_int          ; 0010h UART0 transmit

        org     0040h
start:  di
        ldx     SPH,#04h        ; the stack grows down from the top of 1 KB of registers
        ldx     SPL,#00h
        srp     #10h            ; working registers r0-r15 at 010h-01Fh
        ldx     PAADDR,#PA_AF   ; PA4 and PA5 to the UART
        ldx     PACTL,#30h
        ldx     U0BRH,#HIGH(BRG)
        ldx     U0BRL,#LOW(BRG)
        ldx     U0CTL1,#0
        ldx     U0CTL0,#0C0h    ; transmitter and receiver on, 8N1
        ld      r2,#HIGH(banner) ; rr2 points at the greeting in program memory
        ld      r3,#LOW(banner)
        call    puts
        orx     IRQ0ENL,#U0RXI  ; a received byte interrupts, at the lowest priority
        ei
idle:   jr      idle            ; everything happens in receive

; UART0 receive: send the byte back; a return gets its line feed.
receive:
        ldx     r0,U0RXD
        call    putc
        cp      r0,#CR
        jr      ne,recv9
        ld      r0,#LF
        call    putc
recv9:  iret

; Sends r0 once the transmitter is free.
putc:   ldx     r1,U0STAT0
        btjz    TDRE,r1,putc
        ldx     U0TXD,r0
        ret

; Sends the text at rr2 up to its 0.
puts:   ldc     r0,@rr2
        incw    rr2
        cp      r0,#0
        jr      z,puts9
        call    putc
        jr      puts
puts9:  ret

no_int: iret

banner: db      "Z8 Encore! hello",CR,LF,0
