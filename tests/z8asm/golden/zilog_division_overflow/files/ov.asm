	dw	1, 2
	dw	(BIG<<62)*2 / -1
BIG	equ	1
