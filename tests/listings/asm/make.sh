#!/bin/bash
# SPDX-License-Identifier: MIT
# Writes the assemblers' listings beside this script again from the sources here. Needs the
# Debian packages z80asm, sdcc, cc65 and pasmo; CI only reads the listings, kept as files.
set -euo pipefail
cd "$(dirname "$0")"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
z80asm --list=z80asm.lst -o "$work/z80asm.bin" boot.z80
cp boot_sdas.s "$work/boot.s"
(cd "$work" && sdasz80 -l -o boot.rel boot.s)
cp "$work/boot.lst" sdasz80.lst
cp boot.c "$work/boot.c"
# sdcc's own start-up code has no listing for the linker to update; its error is no matter.
(cd "$work" && sdcc -mz80 --code-loc 0x0200 -Wl-u boot.c >/dev/null 2>&1 || true)
cp "$work/boot.lst" sdcc.lst
cp "$work/boot.rst" sdcc.rst
ca65 -l ca65.lst -o "$work/ca65.o" boot_ca65.s
pasmo -d boot.z80 "$work/pasmo.bin" > pasmo.lst
