*****************************************************************
*	SBCMON - command dispatch of a single-board monitor	*
*	Z8671 with 2K external RAM at 1000H			*
*****************************************************************
	TITLE	"SBC monitor dispatch"
	PROCESSOR Z8671
	LIST
WORKREG	EQU	%30		; the monitor's working group
CMDCHR	EQU	WORKREG+0	; r0: command character
ARGH	EQU	WORKREG+2	; rr2: argument
ARGL	EQU	WORKREG+3
TABPTR	EQU	WORKREG+4	; rr4: table pointer
RAMBASE	EQU	%1000

	ORG	%0800
ENTRY	DI
	LD	SPH,#HIGH (RAMBASE + %800)
	LD	SPL,#LOW (RAMBASE + %800)
	SRP	#WORKREG
	ASSUME	RP:WORKREG
	CLR	ARGH
	CLR	ARGL
NEXTCMD	CALL	GETCH
	CP	CMDCHR,#'a'
	JR	ULT,UPPER
	SUB	CMDCHR,#'a'-'A'	; fold to upper case
UPPER	LD	TABPTR,#.H CMDTAB
	LD	TABPTR+1,#.L CMDTAB
SEARCH	LDC	ARGL,@TABPTR	; the row's key into r3
	INCW	TABPTR
	CP	ARGL,#0
	JR	Z,NEXTCMD	; the end of the table: ignore the key
	CP	ARGL,CMDCHR
	JR	EQ,FOUND
	INCW	TABPTR		; pass over the handler's address
	INCW	TABPTR
	JR	SEARCH
FOUND	LDC	ARGH,@TABPTR	; the handler's address into rr2
	INCW	TABPTR
	LDC	ARGL,@TABPTR
	CALL	@ARGH
	JR	NEXTCMD

GETCH	TM	IRQ,#%08
	JR	Z,GETCH
	AND	IRQ,#%F7
	LD	CMDCHR,SIO
	RET

DUMP	RET
GO	JP	@ARGH
FILL	RET

CMDTAB	DB	'D'
	DW	DUMP
	DB	'G'
	DW	GO
	DB	'F'
	DW	FILL
	DB	0
	END	ENTRY
