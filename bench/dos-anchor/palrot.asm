; palrot.asm: the DOS program that bench/cpu-side-by-side.sh runs in DOSBox, a menu loop of the
; game's kind. Mode 0x13 with the screen in diagonal bands of colours 166..254; then each tick
; those 89 DAC entries move on by one, a 15 ms wait on the timer chip and a wait for the start of
; the vertical retrace, so about 35 ticks a second as in the game's main menu. Any key ends it.
;
;   nasm -f bin -o palrot.com palrot.asm

        cpu 186
        org 100h

FIRST   equ 166                 ; the first rotated colour
COUNT   equ 89                  ; how many colours rotate
WAIT_UNITS equ 35795            ; 15 ms of timer units: channel 0 in mode 3 counts 2 per 1.193 MHz tick

start:  mov ax,0013h
        int 10h
        call fill_screen
        cld

tick:   call write_dac
        inc byte [shift]        ; the next tick starts one entry further on
        cmp byte [shift],COUNT
        jb .waits
        mov byte [shift],0
.waits: call wait_15ms
        call wait_retrace
        mov ah,01h              ; a key waiting?
        int 16h
        jz tick
        xor ah,ah               ; take it, back to text mode, back to DOS
        int 16h
        mov ax,0003h
        int 10h
        ret

; Pixel (x, y) gets colour FIRST + (x + y) mod COUNT.
fill_screen:
        push es
        push word 0A000h
        pop es
        xor di,di
        mov dl,FIRST            ; the colour at the row's left end
        mov bp,200
.row:   mov al,dl
        mov cx,320
.pixel: stosb
        inc al
        cmp al,FIRST+COUNT
        jb .on
        mov al,FIRST
.on:    loop .pixel
        inc dl
        cmp dl,FIRST+COUNT
        jb .rowdone
        mov dl,FIRST
.rowdone:
        dec bp
        jnz .row
        pop es
        ret

; The 89 entries from FIRST, the table read from entry [shift] on and round to its start.
write_dac:
        mov dx,3C8h
        mov al,FIRST
        out dx,al
        inc dx                  ; 3C9h: red, green, blue of each entry in turn
        xor ax,ax
        mov al,[shift]
        mov bx,ax
        shl bx,1
        add bx,ax               ; bx = the bytes before the shifted entry
        lea si,[colours+bx]
        mov cx,COUNT*3
        sub cx,bx
        rep outsb               ; from the shifted entry to the table's end
        mov si,colours
        mov cx,bx
        rep outsb               ; then the entries before it
        ret

; Busy-waits 15 ms, adding up how far timer channel 0 has counted down between readings.
wait_15ms:
        call read_timer
        mov bx,ax               ; the last reading
        xor bp,bp               ; units so far
.poll:  call read_timer
        mov cx,bx
        sub cx,ax               ; units since the last reading (the counter wraps at 16 bits)
        mov bx,ax
        add bp,cx
        jc .done
        cmp bp,WAIT_UNITS
        jb .poll
.done:  ret

read_timer:                     ; ax = channel 0's count, latched
        xor al,al
        out 43h,al
        in al,40h
        mov ah,al
        in al,40h
        xchg al,ah
        ret

; Waits until the retrace bit (port 3DAh, bit 3) is clear, then until it is set.
wait_retrace:
        mov dx,3DAh
.out:   in al,dx
        test al,8
        jnz .out
.in:    in al,dx
        test al,8
        jz .in
        ret

shift:  db 0
colours:                        ; 89 entries of 6-bit red, green, blue: amber to blue and back
%assign i 0
%rep COUNT
%if i < 45
        db 63 - i, 20 + (i * 43) / 44, (i * 63) / 44
%else
        db 18 + ((i - 45) * 45) / 43, 63 - ((i - 45) * 43) / 43, 63 - ((i - 45) * 63) / 43
%endif
%assign i i+1
%endrep
