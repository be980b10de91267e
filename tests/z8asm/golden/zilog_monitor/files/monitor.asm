	title	"tiny monitor fragment"
	CPU	UB8830
; register usage (R is a bank of working registers at 10H)
	SETRP	10H
ptrh	equ	10h
ptrl	equ	11h
tmp	equ	12h
	.const	BUFLEN = 16
lo	function x, x & 0FFH

	org	800h
mon:	srp	#10h			; what SETRP told the assembler
	ld	ptrh,#hi(buffer)	; r0 with RP known
	ld	ptrl,#lo(buffer)
	ld	tmp,#BUFLEN
__fill:	lde	@rr0,tmp
	incw	rr0
	djnz	tmp,__fill
	ld	r3,-1(r4)		; indexed
	ld	+255(r4),r3
	ld	r3,(r4)
	lde	(rr0),r3
	call	READ
	jp	RESTOR
	jp	t,mon
	jp	f,mon
	jr	$
READ:	ret
RESTOR:	SETRP	-1
	ld	10h,r3			; full register now
	assume	rp:nothing
	ret
buffer:	ds	BUFLEN
	end
