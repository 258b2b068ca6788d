; SPDX-License-Identifier: MIT
; boot: load A, store it, return
        .area CODE (ABS)
        .org 0x0100
start:  ld a,#5         ; the count
        ld hl,#0x2000   ; where it goes
        ld (hl),a
loop:   dec a
        jr nz,loop
        ret
msg:    .ascii "OK"
        .db 0
