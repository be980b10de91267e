; tokens.asm -- the keyword table and token dispatch of a tiny BASIC
; (written the way the interpreter's sources were: radix 16, lower-case
; mnemonics, upper-case names, keywords ending in a byte with bit 7 set)

		.radix	16
		.cpu	z8
TOKBASE		=	80
LAST		function s, s | 80

		.org	0E00
keywords:	.db	"PRIN", LAST('T')	; token 80
		.db	"GOT", LAST('O')	; token 81
		.db	"I", LAST('F')		; token 82
		.db	"RU", LAST('N')		; token 83
		.db	0
NTOKENS		=	4

handlers:	.dw	do_print, do_goto, do_if, do_run

; dispatch: token in r6 (80-83): jump through the handler table
dispatch:	sub	r6, #TOKBASE
		cp	r6, #NTOKENS
		jr	uge, 1$		; no keyword: a syntax error
		rl	r6		; two bytes a row
		ld	r4, #HIGH handlers
		ld	r5, #LOW handlers
		add	r5, r6
		adc	r4, #0
		ldc	r8, @rr4	; rr8 = the handler's address
		incw	rr4
		ldc	r9, @rr4
		jp	@rr8
1$:		ld	r6, #0FF
		ret

do_print:	ret
do_goto:	ret
do_if:		ret
do_run:		ret
		.end
