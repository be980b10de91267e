;===========================================================================
; fw.asm   Remote-control receiver firmware, Z86E04 OTP       Rev 1.3
;===========================================================================
	.PROCESSOR	Z86E04
	.SUBTTL	"registers"

RAM	.equ	20H
pulses	.equ	RAM+0		; r0
bits	.equ	RAM+1		; r1
code	.equ	RAM+2		; r2
VERSION	.set	13h

	.ORG	0
	.DW	0, 0, 0, 0, T0_isr, 0
	.ORG	0CH
Main:	DI
	LD	SPL,#80H
	LD	P3M,#00000001b		; port 2 push-pull
	SRP	#RAM
	ASSUME	RP:RAM
	LD	T0,#200
	LD	PRE0,#(10 SHL 2)+1
	LD	TMR,#3
	LD	IMR,#1 SHL 4
	EI
Loop:	WDT				; the watch-dog, every pass
	TCM	P3,#1 SHL 2		; the receiver's input
	JR	NZ,Loop
	INC	pulses
	CP	pulses,#12
	JR	ULT,__wait
	CLR	pulses
	INC	code
__wait:	NOP
	HALT				; until the next T0 tick
	JR	Loop

T0_isr:	DEC	bits
	IRET

	.PAGE
	.ALIGN	16
Version:
	.ASCIZ	"FW 1.3"
	.DB	VERSION
	.DEFS	3
Checksum:
	.DW	0FFFFh
	.END
