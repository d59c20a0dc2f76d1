; W7HOST.COM: the DOS host program of the DOSBox host and of the kit for a
; real machine. It reads a call list (CALLS.BIN), loads WY700.DRV the way a
; real host does and makes the calls, logging what it sees to LOG.BIN. The
; operations and records are described in host/dosbox/protocol.h. Under
; DOSBox it selects VGA mode 13h (DOSBox has no WY-700); on the board it
; selects no mode of its own. The checks of the call list are made here as
; well: after the last job the program gives the text display back and
; prints each failed check and "N passed, M failed" on standard output.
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
FAIL_BYTES      equ 16384           ; the failed checks' lines, printed at the end
FAIL_LINE_MAX   equ 96              ; room one line needs
SCREEN_CHUNK    equ 4000            ; a screen file is compared in 16 chunks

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
        mov ah, 0x0F                    ; the display mode given back at the end
        int 0x10
        mov [start_mode], al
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
        cmp al, kOpCheckResult
        je near op_check_result
        cmp al, kOpCheckValue
        je near op_check_value
        cmp al, kOpCheckByte
        je near op_check_byte
        cmp al, kOpCheckPixels
        je near op_check_pixels
        cmp al, kOpCheckScreen
        je near op_check_screen
        cmp al, kOpPause
        je near op_pause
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
        mov ah, 0x00                    ; the text display back
        mov al, [start_mode]
        int 0x10
        mov cx, [fail_end]              ; the failed checks' lines
        sub cx, fail_text
        mov dx, fail_text
        call print
        cmp word [fail_hidden], 0
        je .verdict
        mov di, fail_text               ; room enough again: the buffer is printed
        mov [fail_end], di
        mov si, more_text
        call append_text
        movzx eax, word [fail_hidden]
        call append_dec
        mov si, more_tail
        call append_text
        call print_appended
.verdict:
        mov di, fail_text
        mov [fail_end], di
        mov eax, [passed]
        call append_dec
        mov si, passed_text
        call append_text
        mov eax, [failed]
        call append_dec
        mov si, failed_text
        call append_text
        call print_appended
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
        call get_byte
        jc short_list
        mov [video], al
        mov byte [have_table], 0

        cmp byte [video], kVideoDosbox
        jne .board                      ; the board: OpenDisplay switches it
        mov ax, 0x0013                  ; A000:0000-F9FF becomes readable memory
        int 0x10
.board: push es                         ; an empty data block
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

; ---- checks: each reads its line, decides, logs kRecordCheck

; Reads the line word of a check into [check_line].
check_line_in:
        call get_word
        jc .end
        mov [check_line], ax
.end:   ret

; AL = 1 when the check held, 0 when it failed (its line already appended).
check_done:
        mov byte [record], kRecordCheck
        mov bx, [check_line]
        mov [record + 1], bx
        mov [record + 3], al
        test al, al
        jz .failed
        inc dword [passed]
        jmp .log
.failed:
        inc dword [failed]
.log:   mov cx, 4
        call log_record
        jmp next_op

; Starts a failed check's line: "line N: " + the text at SI. DI = where to
; go on appending; CF set when the buffer is full (the line is only counted).
fail_begin:
        mov di, [fail_end]
        cmp di, fail_text + FAIL_BYTES - FAIL_LINE_MAX
        jb .room
        inc word [fail_hidden]
        stc
        ret
.room:  push si
        mov si, line_text
        call append_text
        movzx eax, word [check_line]
        call append_dec
        mov si, colon_text
        call append_text
        pop si
        call append_text
        clc
        ret

; Ends a failed check's line with CR LF.
fail_end_line:
        mov ax, 0x0A0D
        stosw
        mov [fail_end], di
        ret

op_check_result:
        call check_line_in
        jc near short_list
        mov cx, 4
        mov di, check_words
.read:  call get_word
        jc near short_list
        stosw
        loop .read
        mov ax, [after_ax]
        and ax, [check_words]
        mov dx, [after_dx]
        and dx, [check_words + 4]
        cmp ax, [check_words + 2]
        jne .failed
        cmp dx, [check_words + 6]
        jne .failed
        mov al, 1
        jmp check_done
.failed:
        push dx
        push ax
        mov si, result_text
        call fail_begin
        pop ax
        pop dx
        jc .counted
        push dx
        push ax
        mov ax, [check_words + 6]       ; expected DX:AX
        mov dx, [check_words + 2]
        call append_pair
        mov si, got_text
        call append_text
        pop dx                          ; got AX
        pop ax                          ; got DX
        call append_pair
        call fail_end_line
.counted:
        xor al, al
        jmp check_done

; Appends DX (as hex) when the check's DX mask is set, then ":" and AX:
; AX = the DX part, DX = the AX part.
append_pair:
        cmp word [check_words + 4], 0
        je .ax
        call append_hex4
        mov al, ':'
        stosb
.ax:    mov ax, dx
        call append_hex4
        ret

op_check_value:
        call check_line_in
        jc near short_list
        mov cx, 3
        mov di, check_words
.read:  call get_word
        jc near short_list
        stosw
        loop .read
        push es
        mov es, [data_seg]
        mov bx, [check_words]
        mov ax, [es:bx]
        pop es
        and ax, [check_words + 2]
        cmp ax, [check_words + 4]
        jne .failed
        mov al, 1
        jmp check_done
.failed:
        push ax
        mov si, value_text
        call fail_begin
        pop dx
        jc .counted
        mov ax, [check_words + 4]
        call append_hex4
        mov si, got_text
        call append_text
        mov ax, dx
        call append_hex4
        call fail_end_line
.counted:
        xor al, al
        jmp check_done

op_check_byte:
        call check_line_in
        jc near short_list
        call get_word
        jc near short_list
        mov [check_words], ax
        call get_byte
        jc near short_list
        mov [check_words + 2], al
        push es
        push word FRAME_SEGMENT
        pop es
        mov bx, [check_words]
        mov dl, [es:bx]
        pop es
        cmp dl, [check_words + 2]
        jne .failed
        mov al, 1
        jmp check_done
.failed:
        push dx
        mov si, byte_text
        call fail_begin
        pop dx
        jc .counted
        movzx eax, word [check_words]
        call append_dec
        mov si, expected_text
        call append_text
        mov al, [check_words + 2]
        call append_hex2
        mov si, got_text
        call append_text
        mov al, dl
        call append_hex2
        call fail_end_line
.counted:
        xor al, al
        jmp check_done

op_check_pixels:
        call check_line_in
        jc near short_list
        mov cx, 6                       ; x1 y1 x2 y2, the count's two words
        mov di, check_words
.read:  call get_word
        jc near short_list
        stosw
        loop .read
        xor edx, edx                    ; set pixels counted
        push es
        push word FRAME_SEGMENT
        pop es
        mov bp, [check_words + 2]       ; y
.row:   cmp bp, [check_words + 6]
        jg .counted_all
        imul bx, bp, 160
        mov si, [check_words]           ; x
.pixel: cmp si, [check_words + 4]
        jg .next_row
        mov di, si
        shr di, 3
        mov al, [es:bx + di]
        mov cx, si
        and cl, 7
        shl al, cl
        test al, 0x80
        jz .clear
        inc edx
.clear: inc si
        jmp .pixel
.next_row:
        inc bp
        jmp .row
.counted_all:
        pop es
        cmp edx, [check_words + 8]
        jne .failed
        mov al, 1
        jmp check_done
.failed:
        push edx
        mov si, pixels_text
        call fail_begin
        pop edx
        jc .counted
        mov eax, [check_words + 8]
        call append_dec
        mov si, got_text
        call append_text
        mov eax, edx
        call append_dec
        call fail_end_line
.counted:
        xor al, al
        jmp check_done

op_check_screen:
        call check_line_in
        jc near short_list
        mov di, screen_name
        mov cx, 13
.name:  call get_byte
        jc near short_list
        stosb
        loop .name
        mov ax, 0x3D00
        mov dx, screen_name
        int 0x21
        jc .no_file
        mov [screen_handle], ax
        xor edx, edx                    ; bytes that differ
        xor si, si                      ; frame-buffer offset
.chunk: mov ah, 0x3F
        mov bx, [screen_handle]
        mov cx, SCREEN_CHUNK
        push dx
        mov dx, in_chunk
        int 0x21
        pop dx
        jc .no_file
        cmp ax, SCREEN_CHUNK
        jne .no_file
        mov cx, SCREEN_CHUNK
        mov di, in_chunk
        push es
        push word FRAME_SEGMENT
        pop es
.byte:  mov al, [es:si]
        cmp al, [di]
        je .same
        inc edx
.same:  inc si
        inc di
        loop .byte
        pop es
        cmp si, FRAME_BYTES
        jb .chunk
        mov ah, 0x3E
        mov bx, [screen_handle]
        int 0x21
        test edx, edx
        jnz .failed
        mov al, 1
        jmp check_done
.failed:
        push edx
        mov si, screen_text
        call fail_begin
        pop edx
        jc .counted
        mov eax, edx
        call append_dec
        mov si, bytes_text
        call append_text
        call fail_end_line
.counted:
        xor al, al
        jmp check_done
.no_file:
        mov ax, kFaultNoFile
        jmp fault

op_pause:
        call get_word
        jc near short_list
        test ax, ax
        jnz .timed
        xor ah, ah                      ; 0: until a key
        int 0x16
        jmp next_op
.timed: movzx eax, ax                   ; seconds * 18.2 timer ticks
        imul eax, eax, 182
        xor edx, edx
        mov ecx, 10
        div ecx
        mov [pause_ticks], eax
        xor ah, ah
        int 0x1A
        mov [pause_start], dx
        mov [pause_start + 2], cx
.wait:  xor ah, ah
        int 0x1A
        shl ecx, 16
        mov cx, dx
        sub ecx, [pause_start]          ; past midnight: the count restarts
        jb .done
        cmp ecx, [pause_ticks]
        jb .wait
.done:  jmp next_op

; ---- text: appended at DI, printed through DOS standard output

; Appends the NUL-terminated text at SI.
append_text:
        lodsb
        test al, al
        jz .end
        stosb
        jmp append_text
.end:   ret

; Appends EAX in decimal.
append_dec:
        push ebx
        push ecx
        push edx
        mov ebx, 10
        xor cx, cx
.split: xor edx, edx
        div ebx
        push dx
        inc cx
        test eax, eax
        jnz .split
.put:   pop ax
        add al, '0'
        stosb
        loop .put
        pop edx
        pop ecx
        pop ebx
        ret

; Appends AX as four hexadecimal digits, AL as two.
append_hex4:
        push ax
        mov al, ah
        call append_hex2
        pop ax
append_hex2:
        push ax
        shr al, 4
        call .digit
        pop ax
        and al, 0x0F
.digit: and al, 0x0F
        add al, '0'
        cmp al, '9'
        jbe .put
        add al, 'A' - '9' - 1
.put:   stosb
        ret

; Prints what was appended since fail_text, then CR LF.
print_appended:
        mov ax, 0x0A0D
        stosw
        mov cx, di
        mov dx, fail_text
        sub cx, dx
; Writes CX bytes at DX to standard output.
print:  jcxz .end
        mov ah, 0x40
        mov bx, 1
        int 0x21
.end:   ret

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
line_text       db "line ", 0
colon_text      db ": ", 0
result_text     db "expected result ", 0
value_text      db "expected value ", 0
byte_text       db "expected frame-buffer byte ", 0
pixels_text     db "expected set pixels ", 0
screen_text     db "expected the screen file, got ", 0
bytes_text      db " differing bytes", 0
expected_text   db " to be ", 0
got_text        db ", got ", 0
more_text       db "and ", 0
more_tail       db " more failed checks", 0
passed_text     db " passed, ", 0
failed_text     db " failed", 0

        align 4
passed          dd 0
failed          dd 0
pause_ticks     dd 0
pause_start     dd 0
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
fail_end        dw fail_text
fail_hidden     dw 0
check_line      dw 0
screen_handle   dw 0
check_words     times 6 dw 0
start_mode      db 3
video           db 0
call_target     db 0
call_words      db 0
have_table      db 0
in_job          db 0
console_name    times 13 db 0
screen_name     times 13 db 0

        section .bss                    ; not in the file: a .COM has its whole segment
        alignb 2
words           resw MAX_WORDS
record          resb 16 + kDescriptionBytes
in_buffer       resb INPUT_BYTES
in_chunk        resb SCREEN_CHUNK
fail_text       resb FAIL_BYTES
                resb 1024
stack_top:
