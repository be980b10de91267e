; prog.asm -- a macro of each name of the user checks, called
error	MACRO	code
	LD	R15,#code
	ENDM
warning	MACRO
	NOP
	ENDM
assert	MACRO	a,b
	DB	a,b
	ENDM

	ORG	$0C
	error	7
	warning
LOOP:	assert	1,2
	JP	LOOP
