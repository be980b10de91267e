; a value too large for its place is named in the message
count	equ	300
	ld	r0, #count - 40
	ld	r1, #count
	end
