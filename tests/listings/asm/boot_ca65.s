; SPDX-License-Identifier: MIT
; boot: load A, store it, return
        .org $0200
start:  lda #5          ; the count
        sta $2000       ; where it goes
loop:   sec
        sbc #1
        bne loop
        rts
msg:    .byte "OK",0
