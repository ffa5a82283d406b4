// Room for the program header table: 32 entries of 56 bytes, read-only,
// allocated, 8-byte aligned, in the section that programheaderroom.ld places
// into the first loaded segment. The build's readerstub step moves the table
// here so that bytes 80 to 117 of the file are free for the offset field.
// Written in assembly so the compiler cannot drop or move it.
__asm__(".section .lumarch.phdr,\"a\",@progbits\n"
        ".balign 8\n"
        ".zero 32 * 56\n"
        ".previous\n");
