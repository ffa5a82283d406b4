/* Room for the reader's program header table inside its first loaded
   segment, right after the interpreter path (tools/elfstub.h). Added to the
   linker's default script with -T; INSERT keeps everything else as the
   default script places it. */
SECTIONS
{
  .lumarch.phdr : { KEEP(*(.lumarch.phdr)) }
}
INSERT AFTER .interp;
