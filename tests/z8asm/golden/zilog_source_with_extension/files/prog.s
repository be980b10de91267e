	ORG	%100
here:	jp	here
