; rom.asm -- start of the system ROM of a home computer built on a U882 clone
; (lower case, C-style numbers and operators, '=' for constants)
	cpu	u882

vram	= 0x4000		; the screen's memory
cols	= 40
rows	= 24
cursor	= 0x60			; rr0 of the system group
line	= 0x62
	.const	SCREEN = cols * rows
hi	function x, (x >> 8) & 0xff	; the ROM's own, in place of the built-in

	org	0x0000
	dw	irq, irq, irq, irq, irq, irq

	org	0x000c
reset:	di
	ld	p01m, #0b1011_0110	; external memory on ports 0 and 1
	ld	p2m, #0xff
	ld	p3m, #0x01
	ld	spl, #0xf0
	srp	#cursor
	setrp	cursor
	ld	cursor, #hi(vram)		; ld r0,#40h
	ld	cursor + 1, #vram & 0xff	; ld r1,#00h
	ld	line, #0
clear:	ld	r4, #' '
	lde	@rr0, r4
	incw	cursor
	cp	cursor, #hi(vram + SCREEN)
	jr	ult, clear
	cp	cursor + 1, #(vram + SCREEN) & 0xff
	jr	ult, clear
	ld	cursor, #hi(vram)
	clr	cursor + 1
	ei
idle:	jr	idle

irq:	iret
banner:	.asciz	"U882 BASIC\r\n"
	end
