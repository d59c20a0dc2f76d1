; W7HOST.COM: the DOS host program of the DOSBox host. It reads a call
; list (CALLS.BIN), loads WY700.DRV the way a real host does and makes the
; calls, logging what it sees to LOG.BIN. The operations and records are
; described in host/dosbox/protocol.h.
;
; Every record is committed (DOS function 68h) as soon as it is written,
; so a run that is killed still leaves everything up to its last record.

        cpu 386
        bits 16
        org 0x100

%include "w7host_protocol.inc"

KEEP_PARAGRAPHS equ 0x1000      ; this program's own block: one segment
DATA_PARAGRAPHS equ 0x1000      ; the block the tool's data is placed in
FRAME_SEGMENT   equ 0xA000
FRAME_BYTES     equ 64000
INPUT_BYTES     equ 4096
MAX_WORDS       equ 16

; Values the preserved registers hold when a call starts.
PATTERN_ES      equ 0xE5E5
PATTERN_FS      equ 0xF5F5
PATTERN_GS      equ 0x6565
PATTERN_EBP     equ 0xB0B0B0B0
PATTERN_ESI     equ 0x51515151
PATTERN_EDI     equ 0xD1D1D1D1

; Sets the flag in BX unless the value the call left equals the one it got.
%macro broke_unless 3           ; what was left, what it should be, flag
        cmp %1, %2
        je %%same
        or bx, %3
%%same:
%endmacro

start:
        mov sp, stack_top
        and esp, 0xFFFF
        cld
        mov [own_psp], cs               ; a .COM program runs in its PSP's segment
        mov ah, 0x4A                    ; keep one segment, give DOS the rest
        mov bx, KEEP_PARAGRAPHS
        int 0x21
        jc near startup_failed
        mov ah, 0x48
        mov bx, DATA_PARAGRAPHS
        int 0x21
        jc near startup_failed
        mov [data_seg], ax
        mov ax, 0x3D00
        mov dx, calls_name
        int 0x21
        jc near startup_failed
        mov [in_handle], ax
        mov ah, 0x3C
        xor cx, cx
        mov dx, log_name
        int 0x21
        jc near startup_failed
        mov [log_handle], ax

next_op:
        call get_byte
        jc near short_list
        cmp al, kOpJob
        je near op_job
        cmp al, kOpPlace
        je near op_place
        cmp al, kOpCall
        je near op_call
        cmp al, kOpFill
        je near op_fill
        cmp al, kOpScreen
        je near op_screen
        cmp al, kOpJobEnd
        je near op_job_end
        cmp al, kOpQuit
        je near op_quit
        mov ax, kFaultBadOp
        jmp fault

short_list:
        mov ax, kFaultShortList
fault:
        mov [record + 1], ax
        mov byte [record], kRecordFault
        mov cx, 3
        call log_record
        jmp exit

op_quit:
        mov byte [record], kRecordQuit
        mov cx, 1
        call log_record
exit:
        mov ax, 0x4C00
        int 0x21

startup_failed:
        mov ah, 0x09
        mov dx, startup_message
        int 0x21
        mov ax, 0x4C01
        int 0x21

; ---- kOpJob: a fresh driver

op_job:
        call get_word
        jc short_list
        mov [driver_paragraphs], ax
        mov di, console_name
        mov cx, 13
.name:  call get_byte
        jc short_list
        stosb
        loop .name
        mov byte [have_table], 0

        mov ax, 0x0013                  ; A000:0000-F9FF becomes readable memory
        int 0x10
        push es                         ; an empty data block
        mov es, [data_seg]
        xor di, di
        mov cx, 0x8000
        xor ax, ax
        rep stosw
        pop es

        mov word [load_stage], 0
        mov word [load_error], 0
        mov word [driver_seg], 0
        mov ah, 0x48
        mov bx, [driver_paragraphs]
        int 0x21
        jnc .allocated
        mov byte [load_stage], kStageAllocate
        mov [load_error], ax
        jmp .report
.allocated:
        mov [driver_seg], ax
        mov [overlay_block], ax         ; load segment
        mov [overlay_block + 2], ax     ; relocation factor
        mov ax, 0x4B03
        mov dx, driver_name
        mov bx, overlay_block           ; ES = DS = this program
        int 0x21
        jnc .loaded
        mov byte [load_stage], kStageLoad
        mov [load_error], ax
        jmp .report
.loaded:
        ; Standard output goes to the job's console file from here on, so
        ; the banner of a loud handshake is recorded, not shown.
        mov ah, 0x3C
        xor cx, cx
        mov dx, console_name
        int 0x21
        jnc .created
        mov byte [load_stage], kStageConsole
        mov [load_error], ax
        jmp .report
.created:
        mov [console_handle], ax
        mov ah, 0x45                    ; keep the old standard output
        mov bx, 1
        int 0x21
        mov [saved_stdout], ax
        mov ah, 0x46
        mov bx, [console_handle]
        mov cx, 1
        int 0x21
        mov byte [in_job], 1
.report:
        mov byte [record], kRecordLoad
        mov ax, [load_stage]
        mov [record + 1], ax
        mov ax, [load_error]
        mov [record + 3], ax
        mov ax, [driver_seg]
        mov [record + 5], ax
        mov ax, [data_seg]
        mov [record + 7], ax
        xor si, si
        xor bx, bx
        cmp word [load_stage], 0
        jne .pointer
        push es
        mov es, [driver_seg]
        mov si, [es:3]                  ; the device-description pointer
        mov bx, [es:5]
        pop es
.pointer:
        mov [record + 9], si
        mov [record + 11], bx
        mov di, record + 13             ; what the pointer points at
        mov cx, kDescriptionBytes
        push ds
        mov ds, bx
.copy:  lodsb
        mov [cs:di], al
        inc di
        loop .copy
        pop ds
        mov cx, 13 + kDescriptionBytes
        call log_record
        jmp next_op

; ---- kOpPlace: bytes into the data block

op_place:
        call get_word
        jc near short_list
        mov di, ax
        call get_word
        jc near short_list
        mov cx, ax
        jcxz .done
        push es
        mov es, [data_seg]
.copy:  call get_byte
        jc .short
        stosb
        loop .copy
        pop es
.done:  jmp next_op
.short: pop es
        jmp short_list

; ---- kOpFill: frame-buffer bytes

op_fill:
        call get_word
        jc near short_list
        mov di, ax
        call get_word
        jc near short_list
        mov cx, ax
        call get_byte
        jc near short_list
        push es
        push word FRAME_SEGMENT
        pop es
        rep stosb
        pop es
        jmp next_op

; ---- kOpScreen: the frame buffer into the log

op_screen:
        mov byte [record], kRecordScreen
        mov cx, 1
        call log_write
        push ds
        push word FRAME_SEGMENT
        pop ds
        xor dx, dx
        mov cx, FRAME_BYTES
        call log_write_ds
        pop ds
        call log_commit
        jmp next_op

; ---- kOpJobEnd: put everything back for the next job

op_job_end:
        cmp byte [in_job], 0
        je .free
        mov ah, 0x46                    ; standard output as it was
        mov bx, [saved_stdout]
        mov cx, 1
        int 0x21
        mov ah, 0x3E
        mov bx, [saved_stdout]
        int 0x21
        mov ah, 0x3E
        mov bx, [console_handle]
        int 0x21
        mov byte [in_job], 0
.free:  ; Every block this program owns but its own, its environment and
        ; the data block: the driver's, and whatever the driver left.
        mov word [freed], 0
        mov ah, 0x52
        int 0x21
        mov ax, [es:bx - 2]             ; the first memory control block
        push ds
        pop es
        mov bx, [0x2C]                  ; the environment
        mov [environment], bx
.walk:  push es
        mov es, ax
        mov dl, [es:0]
        mov bx, [es:1]                  ; owner
        mov cx, [es:3]                  ; paragraphs
        pop es
        cmp dl, 'M'                     ; a broken chain ends the walk
        je .valid
        cmp dl, 'Z'
        jne .done
.valid: mov si, ax
        inc si                          ; the block itself
        cmp bx, [own_psp]
        jne .next
        cmp si, [own_psp]
        je .next
        cmp si, [data_seg]
        je .next
        cmp si, [environment]
        je .next
        push ax
        push cx
        push dx
        push es
        mov es, si
        mov ah, 0x49
        int 0x21
        pop es
        pop dx
        pop cx
        pop ax
        inc word [freed]
.next:  cmp dl, 'Z'
        je .done
        add ax, cx
        inc ax
        jmp .walk
.done:  push ds
        pop es
        mov byte [have_table], 0
        mov byte [record], kRecordJobEnd
        mov ax, [freed]
        mov [record + 1], ax
        mov cx, 3
        call log_record
        jmp next_op

; ---- kOpCall: one far call, checked

op_call:
        call get_byte
        jc near short_list
        mov [call_target], al
        call get_byte
        jc near short_list
        cmp al, MAX_WORDS
        ja near bad_op
        mov [call_words], al
        call get_word
        jc near short_list
        mov [call_mask], ax
        call get_word
        jc near short_list
        mov [call_dump], ax
        xor cx, cx
        mov cl, [call_words]
        mov di, words
        mov dx, [call_mask]
        jcxz .read
.word:  call get_word
        jc near short_list
        shr dx, 1
        jnc .keep
        mov ax, [data_seg]              ; a pointer into the data block
.keep:  stosw
        loop .word
.read:
        cmp byte [in_job], 0            ; no driver (its load failed): skipped
        je near next_op
        mov ax, [driver_seg]
        cmp byte [call_target], kEntryTarget
        jne .slot
        mov [far_target + 2], ax
        mov word [far_target], 0
        jmp .go
.slot:  cmp byte [have_table], 0
        je near no_table
        xor bx, bx
        mov bl, [call_target]
        add bx, bx
        add bx, [table_offset]
        push es
        mov es, [table_segment]
        mov ax, [es:bx]
        pop es
        mov [far_target], ax
        mov ax, [table_segment]
        mov [far_target + 2], ax
.go:
        ; The arguments on this program's stack, first word deepest.
        mov [stack_before], esp
        xor cx, cx
        mov cl, [call_words]
        mov si, words
        jcxz .pushed
.push:  lodsw
        push ax
        loop .push
.pushed:
        mov [own_ss], ss
        mov ax, PATTERN_ES
        mov es, ax
        mov ax, PATTERN_FS
        mov fs, ax
        mov ax, PATTERN_GS
        mov gs, ax
        mov ebp, PATTERN_EBP
        mov esi, PATTERN_ESI
        mov edi, PATTERN_EDI
        mov eax, 0x9C9C9C9C
        mov ebx, eax
        mov ecx, eax
        mov edx, eax
        mov ds, [cs:data_seg]           ; DS is the data block, as for any host
        std                             ; a driver relying on a clear DF shows
        call far [cs:far_target]
        ; Nothing here may touch the stack or the flags until they are saved.
        mov [cs:after_esp], esp
        mov [cs:after_ss], ss
        mov [cs:after_ds], ds
        mov [cs:after_es], es
        mov [cs:after_fs], fs
        mov [cs:after_gs], gs
        mov [cs:after_ebp], ebp
        mov [cs:after_esi], esi
        mov [cs:after_edi], edi
        mov [cs:after_ax], ax
        mov [cs:after_dx], dx
        mov ax, cs
        mov ss, ax
        mov esp, [cs:stack_before]
        pushf
        pop word [cs:after_flags]
        mov ds, ax
        mov es, ax
        cld

        xor bx, bx                      ; what differs from what the call got
        mov eax, [after_esp]
        broke_unless eax, [stack_before], kBrokeSp
        mov ax, [after_ss]
        broke_unless ax, [own_ss], kBrokeSs
        mov ax, [after_ds]
        broke_unless ax, [data_seg], kBrokeDs
        broke_unless word [after_es], PATTERN_ES, kBrokeEs
        broke_unless word [after_fs], PATTERN_FS, kBrokeFs
        broke_unless word [after_gs], PATTERN_GS, kBrokeGs
        broke_unless dword [after_ebp], PATTERN_EBP, kBrokeEbp
        broke_unless dword [after_esi], PATTERN_ESI, kBrokeEsi
        broke_unless dword [after_edi], PATTERN_EDI, kBrokeEdi
        test word [after_flags], 0x0400
        jz .df
        or bx, kBrokeDf
.df:    mov [record + 5], bx

        ; After a handshake the block tells where the table is.
        cmp byte [call_target], kEntryTarget
        jne .logged_table
        push es
        mov es, [words]                 ; the block: segment pushed first
        mov bx, [words + 2]
        mov ax, [es:bx + 2]
        mov [table_offset], ax
        mov ax, [es:bx + 4]
        mov [table_segment], ax
        pop es
        mov byte [have_table], 1
.logged_table:
        mov byte [record], kRecordCall
        mov ax, [after_ax]
        mov [record + 1], ax
        mov ax, [after_dx]
        mov [record + 3], ax
        mov ah, 0x0F                    ; the BIOS mode
        int 0x10
        mov [record + 7], al
        mov ax, 0x4201                  ; bytes written to standard output
        mov bx, 1
        xor cx, cx
        xor dx, dx
        int 0x21
        jnc .length
        xor ax, ax
        xor dx, dx
.length:
        mov [record + 8], ax
        mov [record + 10], dx
        mov ax, [call_dump]
        mov [record + 12], ax
        mov cx, 14
        call log_write
        mov cx, [call_dump]
        jcxz .dumped
        push ds
        mov ds, [data_seg]
        xor dx, dx
        call log_write_ds
        pop ds
.dumped:
        call log_commit
        jmp next_op

bad_op:
        mov ax, kFaultBadOp
        jmp fault
no_table:
        mov ax, kFaultNoTable
        jmp fault

; ---- the call list, read through a buffer

; AL = the next byte; CF set at the end of the list.
get_byte:
        push bx
        mov bx, [in_pos]
        cmp bx, [in_len]
        jb .have
        push cx
        push dx
        mov ah, 0x3F
        mov bx, [in_handle]
        mov cx, INPUT_BYTES
        mov dx, in_buffer
        int 0x21
        pop dx
        pop cx
        jc .end
        test ax, ax
        jz .end
        mov [in_len], ax
        xor bx, bx
.have:  mov al, [in_buffer + bx]
        inc bx
        mov [in_pos], bx
        pop bx
        clc
        ret
.end:   mov word [in_len], 0
        mov word [in_pos], 0
        pop bx
        stc
        ret

; AX = the next word; CF set at the end of the list.
get_word:
        call get_byte
        jc .end
        push bx
        mov bl, al
        call get_byte
        mov bh, al
        mov ax, bx
        pop bx
.end:   ret

; ---- the log

; Writes CX bytes of `record` and commits them.
log_record:
        call log_write
        jmp log_commit

; Writes CX bytes of `record`.
log_write:
        mov dx, record
; Writes CX bytes at DS:DX.
log_write_ds:
        mov ah, 0x40
        mov bx, [cs:log_handle]
        int 0x21
        ret

log_commit:
        mov ah, 0x68
        mov bx, [log_handle]
        int 0x21
        ret

; ---- data

calls_name      db "CALLS.BIN", 0
log_name        db "LOG.BIN", 0
driver_name     db "WY700.DRV", 0
startup_message db "W7HOST: cannot start (memory or files)", 13, 10, "$"

        align 4
stack_before    dd 0
after_esp       dd 0
after_ebp       dd 0
after_esi       dd 0
after_edi       dd 0
far_target      dd 0
own_psp         dw 0
data_seg        dw 0
in_handle       dw 0
log_handle      dw 0
console_handle  dw 0
saved_stdout    dw 0
in_pos          dw 0
in_len          dw 0
driver_paragraphs dw 0
driver_seg      dw 0
overlay_block   dw 0, 0
load_stage      dw 0
load_error      dw 0
table_offset    dw 0
table_segment   dw 0
environment     dw 0
freed           dw 0
call_mask       dw 0
call_dump       dw 0
own_ss          dw 0
after_ss        dw 0
after_ds        dw 0
after_es        dw 0
after_fs        dw 0
after_gs        dw 0
after_ax        dw 0
after_dx        dw 0
after_flags     dw 0
call_target     db 0
call_words      db 0
have_table      db 0
in_job          db 0
console_name    times 13 db 0

        section .bss                    ; not in the file: a .COM has its whole segment
        alignb 2
words           resw MAX_WORDS
record          resb 16 + kDescriptionBytes
in_buffer       resb INPUT_BYTES
                resb 1024
stack_top:
