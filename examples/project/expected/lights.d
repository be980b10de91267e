lights.hex: lights.asm board.inc
