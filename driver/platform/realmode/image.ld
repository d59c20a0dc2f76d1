/*
 * WY700.DRV: one 64 KB segment. Code from offset 0 (the image header
 * first), then the data area on a paragraph boundary: constant data,
 * initialised data, the zero-filled state and the driver stack. Everything
 * is part of the load module, so the block the host loads the image into
 * covers all the memory the driver owns.
 */
OUTPUT_FORMAT("elf32-i386")
OUTPUT_ARCH(i386)
ENTRY(ImageHeader)

SECTIONS
{
  . = 0;
  .text : {
    KEEP(*(.header))
    *(.text .text.*)
  }

  . = ALIGN(16);
  wy700DataStart = .;
  .rodata : {
    *(.rodata .rodata.*)
    /* The raster-mode sites of the code (platform_realmode.h). */
    wy700ModeSitesStart = .;
    KEEP(*(.wy700.modesites))
    wy700ModeSitesEnd = .;
  }
  /* One output section with contents, so the flat binary holds the state
     and the stack as zeros. */
  .data : {
    *(.data .data.*)
    wy700ConstructorsStart = .;
    KEEP(*(.init_array .init_array.* .ctors .ctors.* .preinit_array .fini_array .fini_array.* .dtors .dtors.*))
    wy700ConstructorsEnd = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    KEEP(*(.wy700stack))
  }
  wy700ImageEnd = .;

  /* Debugging information: not loaded, kept in the ELF for objdump. */
  .debug_info 0 : { *(.debug_info) }
  .debug_abbrev 0 : { *(.debug_abbrev) }
  .debug_line 0 : { *(.debug_line) }
  .debug_line_str 0 : { *(.debug_line_str) }
  .debug_str 0 : { *(.debug_str) }
  .debug_aranges 0 : { *(.debug_aranges) }
  .debug_loclists 0 : { *(.debug_loclists) }
  .debug_rnglists 0 : { *(.debug_rnglists) }
  .debug_frame 0 : { *(.debug_frame) }
  .debug_loc 0 : { *(.debug_loc) }
  .debug_ranges 0 : { *(.debug_ranges) }
  .symtab 0 : { *(.symtab) }
  .strtab 0 : { *(.strtab) }
  .shstrtab 0 : { *(.shstrtab) }

  /DISCARD/ : {
    *(.comment)
    *(.note .note.*)
    *(.eh_frame .eh_frame_hdr)
    *(.got .got.plt .plt .dynamic .interp)
  }
}

ASSERT(wy700ConstructorsEnd == wy700ConstructorsStart,
       "the driver must not need static constructors or destructors")
ASSERT(wy700ImageEnd <= 0x10000, "the image must fit in one 64 KB segment")
