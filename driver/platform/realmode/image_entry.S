/*
 * The start of WY700.DRV and the far entry stubs of the handshake and the
 * 52 slots. Everything else of the driver is C++.
 *
 * Fixed layout of the load module (offsets from the driver's code segment):
 *   0x0000  near jump to the handshake stub (a far call to offset 0 runs it)
 *   0x0003  far pointer to DeviceDescription: offset, segment; the segment
 *           word is the image's one MZ relocation
 *   0x0007  Banner: one line, CR, LF, "$"
 *   0x0073  DispatchTable: 52 words, the offset of each slot's far entry
 *   0x00DB  wy700InterruptsOff: cli, 32-bit near return
 *   0x00DE  wy700InterruptsOn:  sti, 32-bit near return
 *   0x00E2  word: lowest offset of the driver stack
 *   0x00E4  word: top of the driver stack (the initial stack pointer)
 *   0x00E6  word: start of the data area (the code is all that lies below)
 * The interrupt helpers and the stack bounds are at fixed places so that a
 * host emulating the image can watch the interrupt flag and the stack.
 *
 * Calling convention: every entry is a far procedure; the host pushes the
 * argument words in the listed order, the entry removes them (retf 2n) and
 * returns DX:AX. The entry preserves DS, ES, SS, SP, BP, SI, DI, FS and GS
 * (and the upper halves of ESP, EBP, ESI, EDI), clears the direction flag,
 * and runs the driver on its own stack: of the host's stack it uses the far
 * return address and one near return address (2 bytes).
 */
#include "shell/banner.h"

#define DRIVER_STACK_BYTES 0x590 /* 514 bytes measured + a quarter + 768 for interrupt handlers: tools/measure-driver-stack.sh */
#define MAX_ARGUMENT_WORDS 9
#define ARGUMENT_BYTES 20 /* MAX_ARGUMENT_WORDS words, rounded up to 4 */
#define FRAME_BUFFER_SEGMENT 0xA000

        .code16
        .section .header, "ax", @progbits

        .globl ImageHeader
ImageHeader:
        .byte 0xE9                      /* jmp near handshake_stub */
        .word handshake_stub - 3
        .word DeviceDescription
        .word 0                         /* + load segment (relocation) */

        .globl Banner
Banner:
        .ascii WY700_BANNER_TEXT
        .byte 0x0D, 0x0A, 0x24           /* CR, LF, "$" */
        .if . - ImageHeader > 0x73
        .error "the banner runs into the dispatch table"
        .endif
        .org 0x73, 0

        .globl DispatchTable
DispatchTable:
#define WY700_SLOT(number, Name, words, handler, arguments) .word stub_##handler
#include "core/slots.def"
#undef WY700_SLOT
        .if . - DispatchTable != 2 * 52
        .error "the dispatch table must have 52 entries"
        .endif

        .globl wy700InterruptsOff
wy700InterruptsOff:
        .if . - DispatchTable != 0xDB - 0x73
        .error "wy700InterruptsOff must sit at 0x00DB"
        .endif
        cli
        retl

        .globl wy700InterruptsOn
wy700InterruptsOn:
        sti
        retl

        .byte 0x90
stack_bounds:
        .if . - DispatchTable != 0xE2 - 0x73
        .error "the stack bounds must sit at 0x00E2"
        .endif
        .word wy700StackBottom
        .word wy700StackTop
        .word wy700DataStart

/*
 * One far entry per operation, generated from the slot list: BX = the
 * handler (its plain name, slot_args.h), then the tail of its argument
 * count: CX = argument words, the common entry, the far return that removes
 * them. The first entry of each count holds that tail; the others jump to
 * it. Slots that name the same operation (46 and 48) share one entry.
 */
#define WY700_SLOT(number, Name, words, handler, arguments) \
        .ifndef stub_##handler ;                            \
        .if (words) > MAX_ARGUMENT_WORDS ;                  \
        .error "too many argument words" ;                  \
        .endif ;                                            \
stub_##handler:  ;                                          \
        movw $wy700_##handler, %bx ;                        \
        .ifndef tail_##words ;                              \
tail_##words: ;                                             \
        movw $(words), %cx ;                                \
        call common_entry ;                                 \
        lret $(2 * (words)) ;                               \
        .else ;                                             \
        jmp tail_##words ;                                  \
        .endif ;                                            \
        .endif
#include "core/slots.def"
#undef WY700_SLOT

handshake_stub:
        movw $wy700_DriverEntry, %bx
        jmp tail_2

/*
 * Host stack on entry: [SP] near return into the stub, [SP+2] far return
 * address, [SP+6] the last argument pushed ... [SP+4+2n] the first.
 */
common_entry:
        movl %esp, %cs:host_esp
        movw %ss, %cs:host_ss
        movw %cs, %ax
        movw %ax, %ss                   /* no interrupt before the next move */
        movl $wy700StackTop, %esp
        pushw %ds
        pushw %es
        pushw %fs
        pushw %gs
        pushl %ebp
        pushl %esi
        pushl %edi
        movw %ax, %ds
        movw %ax, %es
        movw $FRAME_BUFFER_SEGMENT, %ax
        movw %ax, %gs
        movw host_ss, %fs
        cld

        /*
         * args[i] = host word at SP + 4 + 2n - 2i, for i = 0 .. n-1: two
         * at a time, the dword below args[i] holding args[i + 1] low and
         * args[i] high, so its halves are swapped; an odd last one alone.
         */
        subl $ARGUMENT_BYTES, %esp
        movw %sp, %di
        movzwl %cx, %ecx
        movw %cx, %dx                   /* the count, for an odd last word */
        movzwl host_esp, %esi
        leal 2(%esi,%ecx,2), %esi       /* the dword of args[0] and args[1] */
        shrw $1, %cx
        jcxz 2f
1:      lodsl %fs:(%si), %eax           /* SI moves up by 4 ... */
        roll $16, %eax
        stosl
        subw $8, %si                    /* ... and down to the next pair */
        loop 1b
2:      testb $1, %dl
        jz 3f
        movw %fs:2(%si), %ax            /* args[n - 1] */
        stosw
3:
        movl %esp, %eax                 /* const uint16_t* args, in EAX (regparm) */
        movzwl %bx, %ebx
        calll *%ebx                     /* uint32_t handler(const uint16_t* args) */
        addl $ARGUMENT_BYTES, %esp
        movl %eax, %edx
        shrl $16, %edx                  /* DX:AX = result */

        popl %edi
        popl %esi
        popl %ebp
        popw %gs
        popw %fs
        popw %es
        popw %ds
        movw %cs:host_ss, %ss
        movl %cs:host_esp, %esp
        ret

/* Run as a DOS program by mistake: print the banner and exit with code 1. */
        .globl wy700ProgramEntry
wy700ProgramEntry:
        movw %cs, %ax
        movw %ax, %ds
        movw $Banner, %dx
        movb $0x09, %ah
        int $0x21
        movw $0x4C01, %ax
        int $0x21

        .data
        .balign 4
host_esp:
        .long 0
host_ss:
        .word 0

        .section .wy700stack, "aw", @nobits
        .balign 16
        .globl wy700StackBottom
wy700StackBottom:
        .space DRIVER_STACK_BYTES
        .globl wy700StackTop
wy700StackTop:

        .section .note.GNU-stack, "", @progbits
