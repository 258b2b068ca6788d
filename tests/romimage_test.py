#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs romimage as a user would: a table of listings and options with the exact images,
files, errors and exit status that each gives; standard output and a terminal; older files
that a failed run must leave as they were; and the images of generated listings against
what srec_cat makes of ihexconv's records for the same window, fill, lanes and chips.

The same tests run the Windows program under Wine, given the loader.

Usage: romimage_test.py ROMIMAGE IHEXCONV [--wine WINE]
"""

import argparse
import os
import pty
import random
import resource
import signal
import stat
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listings import Described, make_listing  # noqa: E402
from tool_runner import TIME_LIMIT, ToolRunner, wine_server  # noqa: E402


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


def image(size, fill=0xFF, **at):
    """`size` bytes of `fill`, with the bytes given at offsets: image(4, o0=b"\\x3e")."""
    data = bytearray([fill]) * size
    for key, value in at.items():
        offset = int(key[1:], 16)
        data[offset:offset + len(value)] = value
    return bytes(data)


MONITOR = crlf(b":0100", b"3E", b"01", b"C9", b"$0100")
# MONITOR as ihexconv writes it, and three bytes at E000 as S-records of two kinds.
MONITOR_HEX = crlf(b":030100003E01C9F4", b":00010001FE")
S19 = crlf(b"S00800004844522031C8", b"S20600E000010216", b"S104E0020316", b"S5030002FA",
           b"S903E0001C")
# Eight bytes from E000: 00 to 07.
COUNT8 = crlf(b":E000", *[b"%02X" % i for i in range(8)])
OUTSIDE_HINT = ("; give --base and --size for an image that holds it, or --crop to leave "
                "out what lies outside")
OVERLAP_HINT = "; give each address one byte, or --overlap=last to keep the later one"

# Each row: a name, the listings (a dict of file names to bytes; "-" for standard input),
# the arguments, the exit status, standard error, and the files the run must leave (their
# names and bytes; "-" for standard output). Every run starts in an empty folder.
TABLE = [
    ("the fill byte FF by default", {"a.lst": MONITOR}, ["--base", "0100", "--size", "6", "-o",
     "a.bin", "a.lst"], 0, "", {"a.bin": b"\x3e\x01\xc9\xff\xff\xff"}),
    ("another fill byte", {"a.lst": MONITOR}, ["--base=FF", "--size=5", "--fill", "00", "-o",
     "a.bin", "a.lst"], 0, "", {"a.bin": b"\x00\x3e\x01\xc9\x00"}),
    ("the base in hex with 0x, the size in hex", {"a.lst": COUNT8},
     ["--base", "0xDFFE", "--size", "0xA", "-oa.bin", "a.lst"], 0, "",
     {"a.bin": b"\xff\xff" + bytes(range(8))}),
    ("the size in decimal", {"a.lst": COUNT8}, ["--base", "E000", "--size", "8192", "-o",
     "a.bin", "a.lst"], 0, "", {"a.bin": image(0x2000, o0=bytes(range(8)))}),
    ("the size with K", {"a.lst": COUNT8}, ["--base", "E000", "--size", "8K", "-o", "a.bin",
     "a.lst"], 0, "", {"a.bin": image(0x2000, o0=bytes(range(8)))}),
    ("no base and no size: from the lowest to the highest address written",
     {"a.lst": crlf(b":0200", b"11", b":0204", b"22")}, ["-o", "a.bin", "a.lst"], 0, "",
     {"a.bin": b"\x11\xff\xff\xff\x22"}),
    ("a base, and up to the highest address", {"a.lst": crlf(b":0200", b"11")},
     ["--base", "1FE", "-o", "a.bin", "a.lst"], 0, "", {"a.bin": b"\xff\xff\x11"}),
    ("a size from the lowest address", {"a.lst": crlf(b":0200", b"11")},
     ["--size", "3", "-o", "a.bin", "a.lst"], 0, "", {"a.bin": b"\x11\xff\xff"}),
    ("the whole of memory", {"a.lst": crlf(b":FFFF", b"11", b"22")},
     ["--base", "0", "--size", "64K", "-o", "a.bin", "a.lst"], 0, "",
     {"a.bin": image(0x10000, o0=b"\x22", oFFFF=b"\x11")}),
    ("two lanes: the even bytes and the odd ones", {"a.lst": COUNT8},
     ["--lanes", "2", "-o", "rom.bin", "a.lst"], 0, "",
     {"rom.0.bin": b"\x00\x02\x04\x06", "rom.1.bin": b"\x01\x03\x05\x07"}),
    ("four lanes, counted from the base", {"a.lst": COUNT8},
     ["--lanes", "4", "--base", "DFFF", "--size", "12", "-o", "rom.bin", "a.lst"], 0, "",
     {"rom.0.bin": b"\xff\x03\x07", "rom.1.bin": b"\x00\x04\xff",
      "rom.2.bin": b"\x01\x05\xff", "rom.3.bin": b"\x02\x06\xff"}),
    ("chips in address order", {"a.lst": COUNT8},
     ["--chip", "2", "-o", "ic.bin", "a.lst"], 0, "",
     {"ic.0.bin": b"\x00\x01", "ic.1.bin": b"\x02\x03", "ic.2.bin": b"\x04\x05",
      "ic.3.bin": b"\x06\x07"}),
    ("lanes with chips: chip by chip, lane by lane within a chip", {"a.lst": COUNT8},
     ["--lanes", "2", "--chip", "2", "-v", "-o", "ic.bin", "a.lst"], 0,
     "ic.0.bin: E000-E002 lane 0 sum 0002\nic.1.bin: E001-E003 lane 1 sum 0004\n"
     "ic.2.bin: E004-E006 lane 0 sum 000A\nic.3.bin: E005-E007 lane 1 sum 000C\n",
     {"ic.0.bin": b"\x00\x02", "ic.1.bin": b"\x01\x03", "ic.2.bin": b"\x04\x06",
      "ic.3.bin": b"\x05\x07"}),
    ("eleven chips or more: every number as wide as the largest, so that they sort",
     {"a.lst": crlf(b":0000", *[b"%02X" % n for n in range(11)])},
     ["--chip", "1", "-o", "ic.bin", "a.lst"], 0, "",
     {"ic.%02d.bin" % n: bytes([n]) for n in range(11)}),
    ("no size: made up to whole chips", {"a.lst": crlf(b":0100", b"11", b"22", b"33")},
     ["--chip", "2", "-o", "ic.bin", "a.lst"], 0, "",
     {"ic.0.bin": b"\x11\x22", "ic.1.bin": b"\x33\xff"}),
    ("the numbers before the extension of the file's name, not a folder's",
     {"a.lst": COUNT8}, ["--lanes", "2", "-o", "d.x/rom", "a.lst"], 0, "",
     {"d.x/rom.0": b"\x00\x02\x04\x06", "d.x/rom.1": b"\x01\x03\x05\x07"}),
    ("-v: the sum of the bytes modulo 10000 hex", {"a.lst": crlf(b":0000", *[b"FF"] * 300)},
     ["-v", "-o", "a.bin", "a.lst"], 0, "a.bin: 0000-012B lane 0 sum 2AD4\n",
     {"a.bin": b"\xff" * 300}),
    ("standard output, every byte as it is", {"-": crlf(b":0100", b"0A", b"0D", b"1A", b"0A")},
     ["-v", "-o", "-"], 0, "<stdout>: 0100-0103 lane 0 sum 003B\n", {"-": b"\n\r\x1a\n"}),
    ("a file name that is not ASCII", {"a.lst": MONITOR}, ["-o", "d\u00e9j\u00e0.bin", "a.lst"],
     0, "", {"d\u00e9j\u00e0.bin": b"\x3e\x01\xc9"}),
    ("two listings in turn as one: the second goes on where the first stopped",
     {"boot.lst": crlf(b":0100", b"3E"), "bios.lst": crlf(b"01", b":0104", b"C9")},
     ["-o", "rom.bin", "boot.lst", "bios.lst"], 0, "", {"rom.bin": b"\x3e\x01\xff\xff\xc9"}),
    ("a Ctrl-Z ends its own file alone", {"a.lst": crlf(b":0100", b"3E") + b"\x1a77\r\n",
     "b.lst": crlf(b"01")}, ["-o", "r.bin", "a.lst", "b.lst"], 0, "", {"r.bin": b"\x3e\x01"}),
    ("the converters' line rules: lone CR, a cut line, lower case, the start line passed over",
     {"a.lst": b":0100\r3e\r" + b"1" * 254 + b"2" + b"3" * 50 + b"\r\n$1234\r\n"},
     ["-o", "a.bin", "a.lst"], 0, "", {"a.bin": b"\x3e\x12"}),
    ("the same byte twice is fine", {"a.lst": crlf(b":0100", b"01", b":0100", b"01")},
     ["-o", "a.bin", "a.lst"], 0, "", {"a.bin": b"\x01"}),
    ("--overlap=last keeps the later byte", {"a.lst": crlf(b":0100", b"01", b"02", b":0100",
     b"03")}, ["--overlap=last", "-o", "a.bin", "a.lst"], 0, "", {"a.bin": b"\x03\x02"}),
    ("--crop leaves out what lies outside", {"a.lst": COUNT8},
     ["--crop", "--base", "E002", "--size", "3", "-o", "a.bin", "a.lst"], 0, "",
     {"a.bin": b"\x02\x03\x04"}),
    ("--crop leaves out two values for an address outside",
     {"a.lst": crlf(b":0100", b"01", b"02", b":0100", b"03")},
     ["--crop", "--base", "0101", "-o", "a.bin", "a.lst"], 0, "", {"a.bin": b"\x02"}),
    ("--crop keeps two values for an address inside an error",
     {"a.lst": crlf(b":0100", b"01", b"02", b":0100", b"03", b"04")},
     ["--crop", "--base", "0101", "-o", "a.bin", "a.lst"], 1,
     "a.lst:6: error: writes 0101 with 04, which line 3 wrote with 02" + OVERLAP_HINT + "\n",
     {}),
    # The errors, each with its line; nothing is written.
    ("a byte outside the window", {"a.lst": COUNT8},
     ["--base", "E002", "--size", "3", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes E000, outside the image E002-E004 (5 addresses lie outside it)" +
     OUTSIDE_HINT + "\n", {}),
    ("one byte outside, after the window", {"a.lst": COUNT8},
     ["--base", "E000", "--size", "7", "-o", "a.bin", "a.lst"], 1,
     "a.lst:9: error: writes E007, outside the image E000-E006" + OUTSIDE_HINT + "\n", {}),
    ("the first line that writes outside, though a later one writes its address again",
     {"a.lst": crlf(b":0000", b"01", b":0010", b"02", b":0000", b"01", b":E000", b"AA")},
     ["--base", "E000", "--size", "8K", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes 0000, outside the image E000-FFFF (2 addresses lie outside it)" +
     OUTSIDE_HINT + "\n", {}),
    ("two addresses with two values each: the first line that gives a second value named",
     {"a.lst": crlf(b":0200", b"03", b":0100", b"01", b":0200", b"04", b":0100", b"02")},
     ["-o", "a.bin", "a.lst"], 1,
     "a.lst:6: error: writes 0200 with 04, which line 2 wrote with 03" + OVERLAP_HINT + "\n",
     {}),
    ("outside the image, a higher address on an earlier line than a lower one: the earlier "
     "line named", {"a.lst": crlf(b":0300", b"01", b":0000", b"02", b":0100", b"05")},
     ["--base", "0100", "--size", "1", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes 0300, outside the image 0100-0100 (2 addresses lie outside it)" +
     OUTSIDE_HINT + "\n", {}),
    ("--overlap=error, the default given", {"-": crlf(b":0100", b"01", b":0100", b"02")},
     ["--overlap=error", "-o", "a.bin", "-"], 1,
     "<stdin>:4: error: writes 0100 with 02, which line 2 wrote with 01" + OVERLAP_HINT +
     "\n", {}),
    ("- as a file between two files: standard input read in its turn, once",
     {"a.lst": crlf(b":0100", b"01"), "-": crlf(b"02", b"\x1a:0100", b"FF")},
     ["-o", "a.bin", "a.lst", "-", "-"], 0, "", {"a.bin": b"\x01\x02"}),
    ("two values for one address: both lines named",
     {"a.lst": crlf(b":0100", b"01", b"; again", b":0100", b"02")}, ["-o", "a.bin", "a.lst"],
     1, "a.lst:5: error: writes 0100 with 02, which line 2 wrote with 01" + OVERLAP_HINT +
     "\n", {}),
    ("two values in two files", {"a.lst": crlf(b":0100", b"01"), "b.lst": crlf(b":0100",
     b"02")}, ["-o", "a.bin", "a.lst", "b.lst"], 1,
     "b.lst:2: error: writes 0100 with 02, which a.lst:2 wrote with 01" + OVERLAP_HINT +
     "\n", {}),
    ("two values on standard input", {"-": crlf(b":0100", b"01", b":0100", b"02")}, [], 1,
     "<stdin>:4: error: writes 0100 with 02, which line 2 wrote with 01" + OVERLAP_HINT +
     "\n", {"-": b""}),
    ("two addresses given two values: the one whose second value comes first is named",
     {"a.lst": crlf(b":0200", b"01", b":0100", b"01", b":0200", b"02", b":0100", b"02")},
     ["-o", "a.bin", "a.lst"], 1,
     "a.lst:6: error: writes 0200 with 02, which line 2 wrote with 01" + OVERLAP_HINT + "\n",
     {}),
    ("three values for one address: the first two named",
     {"a.lst": crlf(b":0100", b"01", b":0100", b"02", b":0100", b"03")},
     ["-o", "a.bin", "a.lst"], 1,
     "a.lst:4: error: writes 0100 with 02, which line 2 wrote with 01" + OVERLAP_HINT + "\n",
     {}),
    ("--overlap=error after --overlap=last: the last one given counts",
     {"a.lst": crlf(b":0100", b"01", b":0100", b"02")},
     ["--overlap=last", "--overlap=error", "-o", "a.bin", "a.lst"], 1,
     "a.lst:4: error: writes 0100 with 02, which line 2 wrote with 01" + OVERLAP_HINT + "\n",
     {}),
    ("both errors, in the order of their lines",
     {"a.lst": crlf(b":0000", b"01", b":0100", b"01", b":0100", b"02")},
     ["--base", "0100", "--size", "1", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes 0000, outside the image 0100-0100" + OUTSIDE_HINT + "\n"
     "a.lst:6: error: writes 0100 with 02, which line 4 wrote with 01" + OVERLAP_HINT + "\n",
     {}),
    ("no byte at all", {"a.lst": crlf(b"; nothing", b"$0100")}, ["-o", "a.bin", "a.lst"], 1,
     "a.lst:1: error: the listing writes no byte at all\n", {}),
    # Lone LFs run a listing's lines together into one that gives nothing: the error says so,
    # over all the files, and a listing of CR LF that gives nothing gets no such word.
    ("a listing of LF line ends that gives nothing",
     {"a.lst": crlf(b"; boot"), "b.lst": b":0100\n3E\n01\n"}, ["-o", "a.bin", "a.lst", "b.lst"],
     1, "a.lst:1: error: the listing writes no byte at all; 3 lone LF bytes do not end a line, "
     "only CR LF or CR does, so the lines around them run together (Unix line ends?); convert "
     "the file to CR LF line ends, for instance with unix2dos\n", {}),
    ("one lone LF in a listing that gives nothing", {"-": b"; nothing\r\n\n"}, ["-o", "a.bin"],
     1, "<stdin>:1: error: the listing writes no byte at all; a lone LF byte does not end a "
     "line, only CR LF or CR does, so the lines around it run together (Unix line ends?); "
     "convert the file to CR LF line ends, for instance with unix2dos\n", {}),
    # The CR of a line end is the last byte of the first block of 64 KiB, its LF the first of
    # the next: no lone LF.
    ("a CR LF across two blocks in a listing that gives nothing",
     {"a.lst": b";" * 65535 + b"\r\n; end\r\n"}, ["-o", "a.bin", "a.lst"], 1,
     "a.lst:1: error: the listing writes no byte at all\n", {}),
    ("no byte in the window, all of them cropped", {"a.lst": COUNT8},
     ["--crop", "--base", "0", "--size", "1K", "-o", "a.bin", "a.lst"], 1,
     "a.lst:1: error: no byte of the listing lies in the image 0000-03FF\n", {}),
    ("a size from the lowest address that runs past FFFF", {"a.lst": crlf(b":F000", b"01")},
     ["--size", "8K", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes F000, the lowest address of the listing, and an image of 8192 "
     "bytes from there runs past FFFF; give --base E000\n", {}),
    ("the base that the size hint gives holds the listing", {"a.lst": crlf(b":F000", b"01")},
     ["--size", "8K", "--base", "E000", "-o", "a.bin", "a.lst"], 0, "",
     {"a.bin": b"\xff" * 0x1000 + b"\x01" + b"\xff" * 0xfff}),
    # With no --size, whole lanes or chips up to the highest address fit only from a lower
    # base (a size too must be whole lanes): the hint names the highest base that fits.
    ("no size, and whole lanes would run past FFFF", {"a.lst": crlf(b":FFFF", b"11")},
     ["--lanes", "2", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes FFFF, the highest address of the listing, and an image of whole "
     "lanes from FFFF up to it runs past FFFF; give --base FFFE\n", {}),
    ("the base that the lanes hint gives holds the listing", {"a.lst": crlf(b":FFFF", b"11")},
     ["--lanes", "2", "--base", "FFFE", "-o", "a.bin", "a.lst"], 0, "",
     {"a.0.bin": b"\xff", "a.1.bin": b"\x11"}),
    ("no size, and whole chips would run past FFFF",
     {"a.lst": crlf(b":F801", b"11", b":FFFF", b"22")},
     ["--chip", "4K", "-o", "a.bin", "a.lst"], 1,
     "a.lst:4: error: writes FFFF, the highest address of the listing, and an image of whole "
     "chips from F801 up to it runs past FFFF; give --base F000\n", {}),
    ("no base fits whole chips of 64K in two lanes", {"a.lst": crlf(b":0000", b"11")},
     ["--lanes", "2", "--chip", "64K", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes 0000, the highest address of the listing, and an image of whole "
     "chips from 0000 up to it runs past FFFF; give a smaller --chip\n", {}),
    ("bytes outside the window: the first line that writes one, not the lowest address",
     {"a.lst": crlf(b":F000", b"01", b":1000", b"02", b":8000", b"03")},
     ["--base", "8000", "--size", "1", "-o", "a.bin", "a.lst"], 1,
     "a.lst:2: error: writes F000, outside the image 8000-8000 (2 addresses lie outside it)" +
     OUTSIDE_HINT + "\n", {}),
    # Hex files, told by their first line that is not empty, read by hexlist's reader: the
    # image is the listing's, a fault is hexlist's, and a line that writes an address is the
    # hex file's own.
    ("an Intel HEX file: the listing's image, its start address passed over",
     {"a.hex": MONITOR_HEX}, ["-o", "a.bin", "a.hex"], 0, "", {"a.bin": b"\x3e\x01\xc9"}),
    ("S-records with LF line ends, a header, an empty line first and blanks after a record",
     {"a.s19": b"\n" + S19.replace(b"\r\n", b" \n")}, ["-o", "a.bin", "a.s19"], 0, "",
     {"a.bin": b"\x01\x02\x03"}),
    ("Intel HEX with an 02 record's segment and an 04 record, and standard input",
     {"-": crlf(b":020000020F00ED", b":020010001122BB", b":020000040000FA", b":01E00000AA75",
                b":00000001FF")}, ["--base", "E000", "--size", "0x1012", "-o", "a.bin"], 0, "",
     {"a.bin": image(0x1012, o0=b"\xaa", o1010=b"\x11\x22")}),
    ("two hex files that give two start addresses: a start has no place in an image",
     {"a.hex": crlf(b":0400000300000100F8", b":010100003EC0", b":00000001FF"),
      "b.hex": crlf(b":0400000300000200F7", b":010101003EBF", b":00000001FF")},
     ["-o", "a.bin", "a.hex", "b.hex"], 0, "", {"a.bin": b"\x3e\x3e"}),
    ("a listing after a hex file goes on after its last record, as after hexlist's listing",
     {"a.hex": MONITOR_HEX, "b.lst": crlf(b"AA")}, ["-o", "a.bin", "a.hex", "b.lst"], 0, "",
     {"a.bin": b"\x3e\x01\xc9\xaa"}),
    ("a record of no data is none of those: the listing goes on after the one before it",
     {"a.hex": crlf(b":030100003E01C9F4", b":00E0000020", b":00000001FF"), "b.lst": crlf(b"AA")},
     ["-o", "a.bin", "a.hex", "b.lst"], 0, "", {"a.bin": b"\x3e\x01\xc9\xaa"}),
    ("a listing's origin line is no record: the file is a listing",
     {"a.lst": crlf(b"", b":0100", b"3E")}, ["-o", "a.bin", "a.lst"], 0, "", {"a.bin": b"\x3e"}),
    ("an address that a listing and then a hex file write: both named by their lines",
     {"a.lst": crlf(b"; boot", b":0100", b"3F"), "b.hex": MONITOR_HEX},
     ["-o", "a.bin", "a.lst", "b.hex"], 1,
     "b.hex:1: error: writes 0100 with 3E, which a.lst:3 wrote with 3F" + OVERLAP_HINT + "\n", {}),
    ("an address that a hex file and then a listing write: both named by their lines",
     {"a.s19": S19, "b.lst": crlf(b":E001", b"22")}, ["-o", "a.bin", "a.s19", "b.lst"], 1,
     "b.lst:2: error: writes E001 with 22, which a.s19:2 wrote with 02" + OVERLAP_HINT + "\n",
     {}),
    ("two hex files that write one address: the later's line and the earlier's",
     {"a.hex": MONITOR_HEX, "b.hex": crlf(b":01E00000AA75", b":010100003FBF", b":00000001FF")},
     ["-o", "a.bin", "a.hex", "b.hex"], 1,
     "b.hex:2: error: writes 0100 with 3F, which a.hex:1 wrote with 3E" + OVERLAP_HINT + "\n",
     {}),
    ("--overlap=last across a listing and a hex file keeps the later byte",
     {"a.lst": crlf(b":0101", b"77", b"88", b"99"), "b.hex": MONITOR_HEX},
     ["--overlap=last", "-o", "a.bin", "a.lst", "b.hex"], 0, "", {"a.bin": b"\x3e\x01\xc9\x99"}),
    ("outside the image: named by the hex file's line",
     {"a.hex": crlf(b":01E00000AA75", b":010100003EC0", b":00000001FF")},
     ["--base", "E000", "-o", "a.bin", "a.hex"], 1,
     "a.hex:2: error: writes 0100, outside the image E000-E000" + OUTSIDE_HINT + "\n", {}),
    ("a hex file that writes nothing: its lone LFs are line ends, and no hint of them",
     {"a.hex": b"\n:00000001FF\n", "b.lst": crlf(b"; nothing")}, ["-o", "a.bin", "a.hex",
     "b.lst"], 1, "a.hex:1: error: the listing writes no byte at all\n", {}),
    # A hex file's faults, each as hexlist says it; nothing is written.
    ("a wrong checksum", {"a.hex": crlf(b":010100003EC0", b":010101003EC1", b":00000001FF")},
     ["-o", "a.bin", "a.hex"], 1,
     "a.hex:2: error: wrong checksum: the record has C1, its bytes give BF\n", {}),
    ("a record after the end record",
     {"a.lst": MONITOR, "b.hex": MONITOR_HEX + crlf(b":010100003EC0")},
     ["-o", "a.bin", "a.lst", "b.hex"], 1,
     "b.hex:3: error: a record after the end record of line 2\n", {}),
    ("data past FFFF", {"a.hex": crlf(b":020000040001F9", b":0100000055AA", b":00000001FF")},
     ["-o", "a.bin", "a.hex"], 1, "a.hex:2: error: the data runs from 10000 to 10000, past "
     "FFFF: a 16-bit listing cannot hold it\n", {}),
    ("an S5 count that is not the data records'",
     {"a.s19": S19.replace(b"S5030002FA", b"S5030003F9")}, ["-o", "a.bin", "a.s19"], 1,
     "a.s19:4: error: the record count (S5) is 3, but 2 data records come before it\n", {}),
    ("a UTF-8 byte order mark", {"a.hex": b"\xef\xbb\xbf" + MONITOR_HEX}, ["-o", "a.bin",
     "a.hex"], 1, "a.hex:1: error: the file starts with a UTF-8 byte order mark; save it "
     "without one\n", {}),
    ("UTF-16 with its byte order mark", {"a.hex": MONITOR_HEX.decode().encode("utf-16")},
     ["-o", "a.bin", "a.hex"], 1, "a.hex:1: error: the file is UTF-16 text (it starts with a "
     "UTF-16 byte order mark); save it as ASCII text\n", {}),
    ("UTF-16 big-endian with its byte order mark",
     {"a.hex": b"\xfe\xff" + MONITOR_HEX.decode().encode("utf-16-be")}, ["-o", "a.bin", "a.hex"],
     1, "a.hex:1: error: the file is UTF-16 text (it starts with a UTF-16 byte order mark); save "
     "it as ASCII text\n", {}),
    ("UTF-16 without one", {"a.hex": MONITOR_HEX.decode().encode("utf-16-be")},
     ["-o", "a.bin", "a.hex"], 1, "a.hex:1: error: the file looks like UTF-16 text (every other "
     "byte is NUL); save it as ASCII text\n", {}),
    ("NUL padding with no Ctrl-Z", {"a.hex": MONITOR_HEX + bytes(16)}, ["-o", "a.bin", "a.hex"],
     1, "a.hex:3: error: the line is NUL padding, with no Ctrl-Z before it to end the file's "
     "text\n", {}),
    # --binary: every file raw bytes, each right after the one before, as hexlist reads them.
    ("--binary: two files, the second right after the first",
     {"a.rom": b"\x3e\x01", "b.rom": b"\xc9"}, ["--binary", "0xE000", "-v", "-o", "a.bin",
     "a.rom", "b.rom"], 0, "a.bin: E000-E002 lane 0 sum 0108\n", {"a.bin": b"\x3e\x01\xc9"}),
    ("--binary: a file's byte outside the image, named by the file",
     {"a.rom": b"\x3e\x01", "b.rom": b"\xc9"}, ["--binary", "E000", "--size", "2", "-o",
     "a.bin", "a.rom", "b.rom"], 1, "b.rom: error: writes E002, outside the image E000-E001" +
     OUTSIDE_HINT + "\n", {}),
    ("--binary: a file past FFFF", {"a.rom": b"\x3e\x01\xc9"}, ["--binary", "FFFE", "-o",
     "a.bin", "a.rom"], 1, "a.rom: error: the file's byte 3 would go to 10000, past FFFF: a "
     "16-bit listing cannot hold it\n", {}),
    ("--binary reads a hex file as bytes", {"a.hex": MONITOR_HEX}, ["--binary", "0", "-o",
     "a.bin", "a.hex"], 0, "", {"a.bin": MONITOR_HEX}),
    # Checksums: -v with the sums named, and those stored or balanced in the image at CPU
    # addresses before it is cut into lanes and chips.
    ("-v --sum: each checksum named, in order, over the file's bytes", {"a.lst": COUNT8},
     ["-v", "--sum", "sum16,crc32", "--sum", "xor8", "-o", "a.bin", "a.lst"], 0,
     "a.bin: E000-E007 lane 0 sum16 001C crc32 88AA689F xor8 00\n", {"a.bin": bytes(range(8))}),
    ("a CRC stored big-endian before the lanes: each lane's -v line sums what it burns",
     {"a.lst": COUNT8}, ["--size", "10", "--lanes", "2", "--checksum",
     "crc16-xmodem@E008,be,E000-E007", "-v", "--sum", "sum8,crc16-xmodem", "-o", "rom.bin",
     "a.lst"], 0,
     "rom.0.bin: E000-E008 lane 0 sum8 32 crc16-xmodem DFAA\n"
     "rom.1.bin: E001-E009 lane 1 sum8 C3 crc16-xmodem D452\n",
     {"rom.0.bin": b"\x00\x02\x04\x06\x26", "rom.1.bin": b"\x01\x03\x05\x07\xb3"}),
    ("a balance over the whole image, fill included, in the last chip's last byte",
     {"a.lst": COUNT8}, ["--size", "16", "--chip", "8", "--checksum", "sum8@E00F,to=00", "-v",
     "-o", "ic.bin", "a.lst"], 0,
     "ic.0.bin: E000-E007 lane 0 sum 001C\nic.1.bin: E008-E00F lane 0 sum 07E4\n",
     {"ic.0.bin": bytes(range(8)), "ic.1.bin": b"\xff" * 7 + b"\xeb"}),
    ("two checksums in turn: a CRC-32 little-endian, then the sum balanced over it",
     {"a.lst": COUNT8}, ["--size", "13", "--checksum", "crc32@E008,le,E000-E007",
     "--checksum", "sum8@E00C,to=00", "-o", "a.bin", "a.lst"], 0, "",
     {"a.bin": bytes.fromhex("00010203040506079f68aa88ab")}),
    ("the listing writes where a checksum goes: named by its line", {"a.lst": COUNT8},
     ["--checksum", "sum8@E007,to=00", "-o", "a.bin", "a.lst"], 1,
     "a.lst:9: error: writes E007, where --checksum 'sum8@E007,to=00' puts its value; leave "
     "the address to the checksum, or give --overlap=last to let it win\n", {}),
    ("the listing writes two of a CRC's bytes: the first line that does is named",
     {"a.lst": crlf(b":E000", b"00", b"01", b"02", b"03", b":E006", b"AA", b"CC", b":E005",
                    b"BB")},
     ["--size", "8", "--checksum", "crc32@E004,le,E000-E003", "-o", "a.bin", "a.lst"], 1,
     "a.lst:7: error: writes E006, where --checksum 'crc32@E004,le,E000-E003' puts its value; "
     "leave the address to the checksum, or give --overlap=last to let it win\n", {}),
    ("--overlap=last: the checksum wins", {"a.lst": COUNT8},
     ["--overlap=last", "--checksum", "sum8@E007,to=00", "-o", "a.bin", "a.lst"], 0, "",
     {"a.bin": bytes(range(7)) + b"\xeb"}),
    ("a checksum outside the image", {"a.lst": COUNT8},
     ["--size", "10", "--checksum", "crc32@E008,le", "-o", "a.bin", "a.lst"], 1,
     "romimage: --checksum 'crc32@E008,le': the value's 4 bytes from E008 do not lie within "
     "the image E000-E009\n", {}),
    ("a balance that cannot be met", {"a.lst": COUNT8},
     ["--size", "9", "--checksum", "sum8-carry@E008,to=00", "-o", "a.bin", "a.lst"], 1,
     "romimage: --checksum 'sum8-carry@E008,to=00': sum8-carry cannot give 00 over E000-E008: "
     "with each carry added back in, only bytes that are all 00 sum to 00\n", {}),
    ("-v --sum of a word sum over files of an odd size", {"a.lst": COUNT8},
     ["--size", "9", "-v", "--sum", "wsum16-le", "-o", "a.bin", "a.lst"], 1,
     "romimage: --sum: each file holds 9 bytes, not whole 16-bit words for --sum wsum16-le\n",
     {}),
    ("-v --sum of the high-first word sum over files of an odd size, after another sum",
     {"a.lst": COUNT8}, ["--size", "9", "-v", "--sum", "sum8,wsum16-be", "-o", "a.bin",
     "a.lst"], 1,
     "romimage: --sum: each file holds 9 bytes, not whole 16-bit words for --sum wsum16-be\n",
     {}),
    ("-v --sum of both word sums over files of whole words", {"a.lst": COUNT8},
     ["-v", "--sum", "wsum16-le,wsum16-be", "-o", "a.bin", "a.lst"], 0,
     "a.bin: E000-E007 lane 0 wsum16-le 100C wsum16-be 0C10\n", {"a.bin": bytes(range(8))}),
    ("a check without the byte order of a value of 4 bytes", {"a.lst": COUNT8},
     ["--checksum", "crc32@FFFC", "a.lst"], 2,
     "romimage: invalid --checksum 'crc32@FFFC': crc32's value has 4 bytes: give be (high "
     "byte at ADDR) or le (low byte at ADDR)\nUsage: romimage [OPTION]... [FILE]...\n"
     "Try 'romimage --help' for more information.\n", {"-": b""}),
    ("an unknown checksum", {"a.lst": COUNT8}, ["--sum", "crc16", "a.lst"], 2,
     "romimage: unknown checksum 'crc16': the names are sum8, sum16, sum32, sum8-carry, xor8, "
     "wsum16-le, wsum16-be, fletcher16, crc16-ibm-3740, crc16-xmodem, crc16-kermit, "
     "crc16-modbus, crc16-arc, crc32, crc32-mpeg-2, and crc:WIDTH:POLY:INIT:REFIN:REFOUT:XOROUT "
     "for any other CRC\nUsage: romimage [OPTION]... [FILE]...\n"
     "Try 'romimage --help' for more information.\n", {"-": b""}),
    # A wrong command line: status 2, and a line that says why.
    ("a size that is not one", {"a.lst": COUNT8}, ["--size", "8Q", "a.lst"], 2,
     "romimage: invalid --size '8Q': give bytes in decimal, with K for 1024, or in hex after "
     "0x: 8K, 8192, 0x2000; at most 64K\nUsage: romimage [OPTION]... [FILE]...\n"
     "Try 'romimage --help' for more information.\n", {}),
    ("a window past FFFF", {"a.lst": COUNT8}, ["--base", "E000", "--size", "16K", "a.lst"], 2,
     "romimage: the image of 16384 bytes from E000 runs past FFFF\n"
     "Usage: romimage [OPTION]... [FILE]...\nTry 'romimage --help' for more information.\n",
     {}),
    ("three lanes", {"a.lst": COUNT8}, ["--lanes", "3", "-o", "a.bin", "a.lst"], 2,
     "romimage: invalid --lanes '3': give 1, 2 or 4\nUsage: romimage [OPTION]... [FILE]...\n"
     "Try 'romimage --help' for more information.\n", {}),
    ("chips that do not divide a lane", {"a.lst": COUNT8},
     ["--size", "8K", "--lanes", "2", "--chip", "3K", "-o", "a.bin", "a.lst"], 2,
     "romimage: a lane of 4096 bytes does not cut evenly into chips of 3072\n"
     "Usage: romimage [OPTION]... [FILE]...\nTry 'romimage --help' for more information.\n",
     {}),
    ("two lanes to standard output", {"a.lst": COUNT8}, ["--lanes", "2", "a.lst"], 2,
     "romimage: 2 lanes make as many files: give -o FILE to name them\n"
     "Usage: romimage [OPTION]... [FILE]...\nTry 'romimage --help' for more information.\n",
     {"-": b""}),
    ("an unknown option", {"a.lst": COUNT8}, ["--nonsense", "a.lst"], 2,
     "romimage: unrecognized option '--nonsense'\nUsage: romimage [OPTION]... [FILE]...\n"
     "Try 'romimage --help' for more information.\n", {"-": b""}),
]


def content_or_none(name):
    """The bytes of the file `name`, or None where there is none to read."""
    try:
        with open(name, "rb") as f:
            return f.read()
    except OSError:
        return None


def folder_files(folder):
    """Every file under `folder`, by its path from there, with its bytes."""
    found = {}
    for top, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(top, name)
            with open(path, "rb") as f:
                found[os.path.relpath(path, folder).replace(os.sep, "/")] = f.read()
    return found


def check_table(runner, problems):
    for number, (name, listings, args, status, err, files) in enumerate(TABLE):
        folder = os.path.join(runner.work, "row%d" % number)
        os.makedirs(os.path.join(folder, "d.x"))
        for file, data in listings.items():
            if file != "-":
                with open(os.path.join(folder, file), "wb") as f:
                    f.write(data)
        got_status, out, got_err = runner.run(args, listings.get("-", b""), cwd=folder)
        if runner.wine:
            err = err.replace("with unix2dos", "in PowerShell: Get-Content old.lst | "
                              "Set-Content -Encoding ascii new.lst")
        # What the run leaves: the files made, besides the listings, and standard output.
        left = {path: data for path, data in folder_files(folder).items()
                if path not in listings}
        if "-" in files:
            left["-"] = out
        elif out:
            problems.append("%s: wrote %d bytes on standard output" % (name, len(out)))
        if (got_status, got_err) != (status, err) or left != files:
            problems.append("%s: got status %d, %r and files %s\nwanted status %d, %r and %s" %
                            (name, got_status, got_err, shorten(left), status, err,
                             shorten(files)))


def shorten(files):
    return {name: data if len(data) < 16 else "%d bytes" % len(data)
            for name, data in files.items()}


def check_older_files(runner, problems):
    """A failed run leaves the older files of the names it would write as they were."""
    folder = os.path.join(runner.work, "older")
    os.makedirs(folder)
    older = {"rom.0.bin": b"old even", "rom.1.bin": b"old odd"}
    for file, data in older.items():
        with open(os.path.join(folder, file), "wb") as f:
            f.write(data)
    with open(os.path.join(folder, "a.lst"), "wb") as f:
        f.write(COUNT8)
    with open(os.path.join(folder, "bad.lst"), "wb") as f:
        f.write(crlf(b":0100", b"01", b":0100", b"02"))
    listings = {"a.lst": COUNT8, "bad.lst": crlf(b":0100", b"01", b":0100", b"02")}

    def left():
        return {path: data for path, data in folder_files(folder).items()
                if path not in listings}

    cases = [("a listing that does not fit", ["--lanes", "2", "-o", "rom.bin", "bad.lst"], 1),
             ("a listing that cannot be read", ["--lanes", "2", "-o", "rom.bin", "a.lst",
                                                "missing.lst"], 2)]
    for what, args, status in cases:
        got = runner.run(args, cwd=folder)
        if got[0] != status or left() != older:
            problems.append("%s: got %r, and the files %s" % (what, got, shorten(left())))
    # The second file cannot be made: the first is not made either.
    os.remove(os.path.join(folder, "rom.1.bin"))
    os.makedirs(os.path.join(folder, "rom.1.bin"))
    got = runner.run(["--lanes", "2", "-o", "rom.bin", "a.lst"], cwd=folder)
    if got[0] != 2 or not got[2].startswith("romimage: rom.1.bin: ") or \
            left() != {"rom.0.bin": b"old even"}:
        problems.append("a file that cannot be made: got %r, and the files %s" %
                        (got, shorten(left())))
    os.rmdir(os.path.join(folder, "rom.1.bin"))
    if runner.wine:
        return
    # A write that fails on the way, at the file size limit: no half image, the older
    # file as it was, no temporary file left.

    def limit():
        resource.setrlimit(resource.RLIMIT_FSIZE, (1000, 1000))
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)

    got = runner.run(["--base", "0", "--size", "64K", "-o", "rom.0.bin", "a.lst"], cwd=folder,
                     preexec_fn=limit)
    # (A build that counts coverage cannot write its counts then, and says so after it.)
    if got[0] != 2 or not got[2].startswith("romimage: rom.0.bin: File too large\n") or \
            left() != {"rom.0.bin": b"old even"}:
        problems.append("a write that fails: got %r, and the files %s" % (got, shorten(left())))
    # The older file replaced by a complete run.
    got = runner.run(["--base", "E000", "--size", "8", "-o", "rom.0.bin", "a.lst"], cwd=folder)
    if got[0] != 0 or left() != {"rom.0.bin": bytes(range(8))}:
        problems.append("a complete run over an older file: got %r, and %s" % (got, left()))


def check_files_set_up(runner, problems):
    """The file that the user set up: its mode kept, a link's target written and the link
    kept, a stream or a FIFO written directly, a long name, a folder that may not be written."""
    folder = os.path.join(runner.work, "set-up")
    os.makedirs(folder)
    with open(os.path.join(folder, "a.lst"), "wb") as f:
        f.write(COUNT8)
    path = lambda name: os.path.join(folder, name)  # noqa: E731
    args = ["--base", "E000", "--size", "8", "a.lst", "-o"]

    def read(name):
        return content_or_none(path(name))

    for mode in (0o600, 0o755, 0o640):
        with open(path("rom.bin"), "wb") as f:
            f.write(b"old")
        os.chmod(path("rom.bin"), mode)
        got = runner.run(args + ["rom.bin"], cwd=folder)
        kept = os.stat(path("rom.bin")).st_mode & 0o7777
        if got[0] != 0 or kept != mode or read("rom.bin") != bytes(range(8)):
            problems.append("over a file of mode %o: got %r, mode %o" % (mode, got, kept))
    # A link, and a link to a link: the file at the end is written, the links stay.
    os.symlink("rom.bin", path("link.bin"))
    os.symlink("link.bin", path("link2.bin"))
    for link in ("link.bin", "link2.bin"):
        with open(path("rom.bin"), "wb") as f:
            f.write(b"old")
        got = runner.run(["--crop"] + args[:-1] + ["--size", "2", "-o", link], cwd=folder)
        if got[0] != 0 or not os.path.islink(path(link)) or read("rom.bin") != b"\x00\x01":
            problems.append("a link under the name %s: got %r, and %r" %
                            (link, got, read("rom.bin")))
    # A link that points nowhere yet makes the file it names.
    os.symlink("new.bin", path("dangling.bin"))
    got = runner.run(args + ["dangling.bin"], cwd=folder)
    if got[0] != 0 or not os.path.islink(path("dangling.bin")) or \
            read("new.bin") != bytes(range(8)):
        problems.append("a link that points nowhere: got %r" % (got,))
    # Standard output named, redirected to a file: written there, the name left alone. Run as
    # another user than root, so that a fault cannot replace the system's /dev/stdout.
    # (Not where that user may not run the program.)
    someone = {}
    usable = True
    if os.geteuid() == 0:
        for top in (runner.work, folder):
            os.chmod(top, 0o755)
        someone = as_nobody(runner)
        try:
            usable = runner.run(["--version"], cwd=folder, **someone)[0] == 0
        except OSError:
            usable = False
    for name in ("/dev/stdout", "/dev/fd/1") if usable else ():
        with open(path("out.bin"), "wb") as out:
            result = subprocess.run(runner.command(args + [name]), stdout=out, cwd=folder,
                                    stderr=subprocess.PIPE, **someone)
        if result.returncode != 0 or read("out.bin") != bytes(range(8)) or \
                not os.path.islink("/dev/stdout"):
            problems.append("-o %s to a file: got %d, %r" % (name, result.returncode,
                                                             result.stderr))
    # A FIFO is written as it is.
    os.mkfifo(path("fifo"))
    process = subprocess.Popen(runner.command(args + ["fifo"]), cwd=folder)
    with open(path("fifo"), "rb") as fifo:
        through = fifo.read()
    if process.wait(60) != 0 or through != bytes(range(8)) or \
            not stat.S_ISFIFO(os.lstat(path("fifo")).st_mode):
        problems.append("a FIFO: got %r" % (through,))
    os.remove(path("fifo"))
    # A name as long as the system allows: the temporary's name is no longer than it.
    long_name = "r" * 251 + ".bin"
    got = runner.run(args + [long_name], cwd=folder)
    if got[0] != 0 or read(long_name) != bytes(range(8)):
        problems.append("a name of 255 bytes: got %r" % (got,))
    if os.path.exists(path(long_name)):
        os.remove(path(long_name))
    leftover = [name for name in os.listdir(folder) if name.startswith(".")]
    if leftover:
        problems.append("temporary files left: %r" % leftover)
    # A folder that may not be written, with a file in it that may: the folder named. Root
    # writes in any folder: as root, the run is another user's.
    os.makedirs(path("locked"))
    with open(path("locked/rom.bin"), "wb") as f:
        f.write(b"old")
    os.chmod(path("locked/rom.bin"), 0o666)
    os.chmod(path("locked"), 0o555)
    got = runner.run(args + ["locked/rom.bin"], cwd=folder, **someone) if usable else None
    os.chmod(path("locked"), 0o755)
    if got and (got[0] != 2 or got[2] != "romimage: locked/rom.bin: Permission denied in the "
                "directory locked, where the new file is made before it takes the older one's "
                "place\n" or read("locked/rom.bin") != b"old"):
        problems.append("a folder that may not be written: got %r" % (got,))


def check_files_set_up_windows(runner, problems):
    """The same under Wine, in the Windows way: an older file's attributes kept (hidden and
    system; the archive bit set, as every write sets it), a read-only file refused before any
    file is made, a link's target or a file through a linked folder written and the links
    kept, a device written directly, a long name, and no temporary file left, nor one hidden
    once it has its name."""
    folder = os.path.join(runner.work, "set-up")
    os.makedirs(os.path.join(folder, "real"))
    with open(os.path.join(folder, "a.lst"), "wb") as f:
        f.write(COUNT8)
    path = lambda name: os.path.join(folder, name)  # noqa: E731
    args = ["--base", "E000", "--size", "8", "a.lst", "-o"]

    def attrib(*options):
        """Wine's attrib: the letters of the file's attributes, after it has set `options`."""
        for option in options[:-1]:
            subprocess.run([runner.wine, "attrib", option, options[-1]], cwd=folder,
                           env=runner.env, stdout=subprocess.DEVNULL, timeout=TIME_LIMIT)
        out = subprocess.run([runner.wine, "attrib", options[-1]], cwd=folder, env=runner.env,
                             stdout=subprocess.PIPE, timeout=TIME_LIMIT).stdout.decode()
        return "".join(sorted(out.split(":", 1)[0][:-1].replace(" ", "")))

    def older(name, *options):
        with open(path(name), "wb") as f:
            f.write(b"old")
        return attrib(*options, name)

    def read(name):
        return content_or_none(path(name))

    for options, wanted in (((), "A"), (["+h"], "AH"), (["+h", "+s"], "AHS")):
        before = older("rom.bin", *options)
        got = runner.run(args + ["rom.bin"], cwd=folder)
        kept = attrib("rom.bin")
        if got[0] != 0 or kept != wanted or read("rom.bin") != bytes(range(8)):
            problems.append("over a file of attributes %s: got %r, attributes %s, wanted %s" %
                            (before, got, kept, wanted))
    # Made new: not hidden as its temporary was.
    got = runner.run(args + ["new.bin"], cwd=folder)
    if got[0] != 0 or attrib("new.bin") != "A" or read("new.bin") != bytes(range(8)):
        problems.append("a new file: got %r, attributes %s" % (got, attrib("new.bin")))
    # Read-only: refused before any file is made, the older file as it was.
    older("ro.1.bin", "+r")
    got = runner.run(["--lanes", "2"] + args + ["ro.bin"], cwd=folder)
    if got[0] != 2 or not got[2].startswith("romimage: ro.1.bin: Access") or \
            not got[2].endswith(": the file is read-only\n") or os.path.exists(path("ro.0.bin")) \
            or read("ro.1.bin") != b"old":
        problems.append("over a read-only file: got %r" % (got,))
    attrib("-r", "ro.1.bin")
    # A link (Wine's symbolic links are the system's), a link to a link and a linked folder,
    # as a junction is: the file at the end written, the links kept.
    os.symlink("rom.bin", path("link.bin"))
    os.symlink("link.bin", path("link2.bin"))
    os.symlink("real", path("joined"))
    for link, target in (("link.bin", "rom.bin"), ("link2.bin", "rom.bin"),
                         ("joined\\rom.bin", "real/rom.bin")):
        older(target)
        got = runner.run(args + [link], cwd=folder)
        if got[0] != 0 or not os.path.islink(path(link.split("\\")[0])) or \
                read(target) != bytes(range(8)):
            problems.append("a link under the name %s: got %r, and %r" % (link, got, read(target)))
    # A device is written as it is: no file of its name made.
    listed = os.listdir(folder)
    for device in ("NUL", "\\\\.\\NUL"):
        got = runner.run(args + [device], cwd=folder)
        if got[0] != 0 or os.listdir(folder) != listed:
            problems.append("-o %s: got %r, and the files %r" % (device, got, os.listdir(folder)))
    # A name as long as the system allows, 255 characters, over an older file and new; and a
    # long name whose temporary's is cut where a character of two UTF-16 units starts.
    for long_name in ("r" * 251 + ".bin", "r" * 99 + "\U0001F600.bin"):
        for what in ("new", "over an older file"):
            got = runner.run(args + [long_name], cwd=folder)
            if got[0] != 0 or read(long_name) != bytes(range(8)):
                problems.append("a name of %d characters, %s: got %r" %
                                (len(long_name), what, got))
        if os.path.exists(path(long_name)):
            os.remove(path(long_name))
    leftover = [name for top, _, names in os.walk(folder) for name in names
                if name.endswith(".tmp")]
    if leftover:
        problems.append("temporary files left: %r" % leftover)


def as_nobody(runner):
    """What a run as uid 65534 takes, for a test that root would pass by its rights. A program
    built for coverage writes its counts where that user may, not beside root's, and so says
    nothing of them on standard error."""
    counts = os.path.join(runner.work, "counts")
    os.makedirs(counts, exist_ok=True)
    os.chmod(counts, 0o777)
    return {"preexec_fn": lambda: (os.setgroups([]), os.setgid(65534), os.setuid(65534)),
            "env": dict(runner.env, GCOV_PREFIX=counts)}


def check_commit_refused(runner, problems):
    """A rename that fails at the commit: in a sticky folder, a file that root owns may be
    written but not replaced by another user. A single file is left as it was, with no
    temporary beside it; with two, the page's word holds: the first new beside the second
    old, and the second's failure named. Returns why it was skipped, if it was."""
    if os.geteuid() != 0:
        return "not root, so no file of another owner can be made"
    folder = os.path.join(runner.work, "sticky")
    os.makedirs(folder)
    os.chmod(runner.work, 0o755)
    os.chmod(folder, 0o1777)
    with open(os.path.join(folder, "a.lst"), "wb") as f:
        f.write(COUNT8)
    someone = as_nobody(runner)
    try:
        if runner.run(["--version"], cwd=folder, **someone)[0] != 0:
            return "uid 65534 may not run the program here"
    except OSError:
        return "uid 65534 may not run the program here"
    cases = [(["-o", "rom.bin"], ["rom.bin"], {"rom.bin": b"old"}),
             (["--lanes", "2", "-o", "rom.bin"], ["rom.1.bin"],
              {"rom.0.bin": bytes(range(0, 8, 2)), "rom.1.bin": b"old"})]
    for args, older, wanted in cases:
        for name in older:
            with open(os.path.join(folder, name), "wb") as f:
                f.write(b"old")
            os.chmod(os.path.join(folder, name), 0o666)
        got = runner.run(args + ["a.lst"], cwd=folder, **someone)
        left = {path: data for path, data in folder_files(folder).items() if path != "a.lst"}
        if got[0] != 2 or got[2] != "romimage: %s: Operation not permitted\n" % older[-1] or \
                left != wanted:
            problems.append("%r over a file that may not be replaced: got %r, and the files %s"
                            % (args, got, shorten(left)))
        for path in left:
            os.remove(os.path.join(folder, path))
    return None


# What a Ctrl-C leaves as the exit status of a Windows program under Wine: the low byte of
# STATUS_CONTROL_C_EXIT (C000013A).
WINE_CONTROL_C = 0x3A


def check_breaks(runner, problems, breaks):
    """A break sent at a random moment of a run that writes a set of 256 chips over an older
    set, many times: after each, either all the older files or all the new ones, and never a
    temporary file left. Natively the break is SIGINT, SIGTERM or SIGHUP; under Wine it is
    SIGINT, which Wine gives the program as the console's Ctrl-C, and the listing comes on
    standard input, so that every break falls once the program runs, not in Wine's start.
    Returns what the breaks left."""
    folder = os.path.join(runner.work, "breaks")
    os.makedirs(folder)
    listing = crlf(b":0000", *[b"%02X" % (n & 0xFF) for n in range(0x8000)])
    with open(os.path.join(folder, "a.lst"), "wb") as f:
        f.write(listing)
    args = ["--base", "0", "--size", "64K", "--chip", "256", "-o", "ic.bin"]
    args += ["-"] if runner.wine else ["a.lst"]
    names = ["ic.%03d.bin" % n for n in range(256)]

    def chips():
        found = sorted(os.listdir(folder))
        if found != sorted(names + ["a.lst"]):
            return None, [name for name in found if name not in names and name != "a.lst"]
        data = []
        for name in names:
            with open(os.path.join(folder, name), "rb") as f:
                data.append(f.read())
        return data, []

    def start(extra):
        """The run started, with its listing all sent, when it is on standard input."""
        process = subprocess.Popen(runner.command(extra + args), cwd=folder, env=runner.env,
                                   stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        if runner.wine:
            process.stdin.write(listing)
        process.stdin.close()
        return process

    def write(extra):
        status = start(extra).wait(TIME_LIMIT)
        if status != 0:
            problems.append("a run to break: got %r" % (status,))
        return chips()[0]

    new = write([])
    started = time.monotonic()
    old = write(["--fill", "00"])
    took = time.monotonic() - started
    rng = random.Random(34)
    left = {"old": 0, "new": 0}
    kinds = (signal.SIGINT,) if runner.wine else (signal.SIGINT, signal.SIGTERM, signal.SIGHUP)
    for number in range(breaks):
        sent = kinds[number % len(kinds)]
        process = start([])
        time.sleep(rng.uniform(0, took * 1.2))
        process.send_signal(sent)
        status = process.wait(TIME_LIMIT)
        data, strays = chips()
        broken = WINE_CONTROL_C if runner.wine else -sent
        if data == old and status == broken:
            left["old"] += 1
        elif data == new and status in (0, broken):
            left["new"] += 1
            write(["--fill", "00"])
        else:
            mixed = data and sum(chip == new_chip for chip, new_chip in zip(data, new))
            problems.append("break %d (%s): status %d, %s" %
                            (number, sent.name, status,
                             "left %d files: %r..." % (len(strays), strays[:3])
                             if data is None else
                             "%d of 256 chips new" % mixed))
            return left
    return left


HELP = """\
Usage: romimage [OPTION]... [FILE]...
Reads byte listings as ihexconv and srecconv read them, in turn as one
listing, and writes the ROM image that they give: the chip's bytes from chip
address 0, those that the listing does not write at the erased value FF.
A file whose first line is a record is an Intel HEX or S-record file, read
strictly as hexlist reads it, each byte where its record puts it.
With no FILE, or when FILE is -, reads standard input.

      --base=ADDR     the CPU address of the image's first byte, in hex
                      (E000, 0xE000); default: the lowest address written
      --size=SIZE     the image's size in bytes: decimal, with K for 1024, or
                      hex after 0x (8K, 8192, 0x2000); default: up to the
                      highest address written
      --fill=BYTE     the byte, in hex, of every address that the listing does
                      not write (default FF)
      --lanes=N       split the image into N lanes (1, 2 or 4) for chips side
                      by side: lane k holds the bytes whose offset from the
                      base leaves k when divided by N
      --chip=SIZE     cut each lane into chips of SIZE bytes
  -o, --output=FILE   write the image to FILE; with more than one file, each
                      file's number goes before FILE's extension (rom.0.bin)
      --crop          leave out the bytes that lie outside the image
      --overlap=last  keep the later byte of an address written twice
      --binary=ADDR   read the files as raw bytes, the first loaded at ADDR
                      (1 to 4 hex digits, such as E000 or 0xE000) and each
                      next one right after it
  -v, --verbose       a line on standard error for each file written: its
                      addresses, its lane and the sum of its bytes
      --sum=NAMES     with -v, give the checksums NAME[,NAME]... of each
                      file's bytes, in this order, instead of the sum
      --checksum=CHECK
                      store a checksum in the image, or balance one; CHECK is
                      NAME@ADDR[,be|le][,FIRST-LAST][,to=VALUE]: NAME's value
                      over FIRST-LAST (default: the image but the value) goes
                      at ADDR, high byte first (be) or low byte first (le);
                      with to=, the byte at ADDR is set so that NAME over the
                      range is VALUE; given again, each is worked in turn
      --list-checksums
                      list the checksums by name, with their definitions
                      and check values, and exit
      --help          display this help and exit
      --version       output version information and exit

Files are numbered chip by chip, and lane by lane within a chip. Without -o,
or with -o -, the one image goes to standard output, but never to a terminal.
Exit status: 0 when the images are written; 1 when a hex file is not sound,
the listing does not fit what was asked (FILE:LINE: error: TEXT on standard
error) or the image does not allow a --checksum, and nothing is written; 2
for a wrong command line, a file that could not be read or an image that
could not be written.
"""


def check_help(runner, problems):
    for option, start in (("--help", HELP.encode()), ("--version", b"romimage (hexconv) ")):
        got = runner.run([option, "--nonsense"])
        out = runner.text("standard output", [option], got[1])
        if got[0] != 0 or not out.startswith(start) or (option == "--help" and out != start) \
                or got[2]:
            problems.append("%s: got %r" % (option, got[:2]))


def check_terminal(runner, problems):
    """An image is never sent to a terminal; with -o it is written where asked."""
    with open(os.path.join(runner.work, "t.lst"), "wb") as f:
        f.write(MONITOR)
    for args, status in ((["t.lst"], 2), (["-o", "t.bin", "t.lst"], 0)):
        leader, follower = pty.openpty()
        process = runner.popen(args, stdin=subprocess.DEVNULL, stdout=follower,
                               stderr=subprocess.PIPE)
        os.close(follower)
        err = runner.text("standard error", args, process.communicate(timeout=TIME_LIMIT)[1])
        err = err.decode("utf-8", "replace")
        os.close(leader)
        wanted = ("romimage: standard output: is a terminal, where an image has no place; give "
                  "-o FILE, or send it to a file with >\n" if status else "")
        if process.returncode != status or err != wanted:
            problems.append("%r on a terminal: got %d, %r" % (args, process.returncode, err))


# Each: our check for an image of data from BASE up to END, the first address after it, and
# srec_cat's filter (where its definition is ours), which writes its bytes at the offset N of
# the data's end, and the number of bytes it writes.
PEER_CHECKS = [
    ("crc16-xmodem@{end:X},be,{base:X}-{last:X}", "-crc16-big-endian {n} -xmodem", 2),
    ("crc32@{end:X},le,{base:X}-{last:X}", "-crc32-little-endian {n}", 4),
    ("sum8@{end:X},to=00", "-checksum-negative-big-endian {n} 1 1", 1),
]


def check_checksums(runner, problems, count):
    """--checksum against srec_cat's filters on the same data; and --list-checksums."""
    got = runner.run(["--list-checksums", "a.lst"])
    lines = runner.text("standard output", ["--list-checksums"], got[1]).splitlines()
    if got[0] != 0 or got[2] or len(lines) != 18 or not lines[0].startswith(b"sum8 ") or \
            not lines[-4].startswith(b"crc32-mpeg-2 ") or not lines[-4].endswith(b" 0376E6E7"):
        problems.append("--list-checksums: got %r" % (got,))
    rng = random.Random(32)
    for number in range(count):
        base = rng.randrange(0, 0xF000)
        data = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 3000)))
        listing = crlf(b":%04X" % base, *[b"%02X" % byte for byte in data])
        with open(os.path.join(runner.work, "peer.lst"), "wb") as f:
            f.write(listing)
        with open(os.path.join(runner.work, "peer.bin"), "wb") as f:
            f.write(data)
        for check, form, width in PEER_CHECKS:
            end = base + len(data)
            check = check.format(base=base, last=end - 1, end=end)
            got = runner.run(["--size", str(len(data) + width), "--checksum", check, "-o",
                              "peerchk.bin", "peer.lst"])
            with open(os.path.join(runner.work, "peerchk.bin"), "rb") as f:
                ours = f.read()
            command = (["srec_cat", "peer.bin", "-binary"] +
                       form.format(n=len(data)).split() + ["-o", "-", "-binary"])
            theirs = subprocess.run(command, capture_output=True, check=True,
                                    cwd=runner.work).stdout
            if got[0] != 0 or ours != theirs:
                problems.append("%d bytes from %04X, %s: got %r, %s; srec_cat %s" %
                                (len(data), base, check, got, ours[-width:].hex(),
                                 theirs[-width:].hex()))


def srec_cat_image(records, base, size, fill, lanes, chip, number):
    """What srec_cat makes of Intel HEX `records`: file `number` of the image of `size` bytes
    from `base`, cut into `lanes` and chips of `chip` bytes."""
    lane, first = number % lanes, number // lanes * chip * lanes
    command = ["srec_cat", "-multiple", "-", "-Intel",
               "-crop", "0x%X" % base, "0x%X" % (base + size), "-offset", "-0x%X" % base,
               "-fill", "0x%02X" % fill, "0", "0x%X" % size,
               "-crop", "0x%X" % first, "0x%X" % (first + chip * lanes),
               "-offset", "-0x%X" % first]
    if lanes > 1:
        command += ["-split", str(lanes), str(lane)]
    command += ["-o", "-", "-binary"]
    return subprocess.run(command, input=records, capture_output=True, check=True).stdout


def check_generated(runner, ihexconv, problems, count):
    rng = random.Random(26)
    kinds = random.Random(34)
    checked = 0
    while checked < count:
        listing = make_listing(rng)
        described = Described(listing)
        # A record that runs past FFFF lands at 0000 in memory, and past it for srec_cat.
        if not described.image or described.wraps:
            continue
        checked += 1
        records = subprocess.run([ihexconv], input=listing, capture_output=True).stdout
        lanes = rng.choice([1, 1, 2, 4])
        low, high = min(described.image), max(described.image)
        base = rng.choice([low, low - low % 256, rng.randrange(0, 0x10000)]) // lanes * lanes
        chips = rng.choice([1, 1, 2, 4, 8])
        unit = lanes * chips
        size = rng.choice([high - base + 1, rng.randrange(1, 0x10000 - base + 1)])
        size = min(max(unit, size // unit * unit), (0x10000 - base) // unit * unit)
        chip = size // unit
        fill = rng.choice([0xFF, 0x00, rng.randrange(256)])
        args = ["--crop", "--overlap=last", "--base", "%X" % base, "--size", "0x%X" % size,
                "--fill", "%02X" % fill, "--lanes", str(lanes), "--chip", str(chip)]
        inside = [a for a in described.image if base <= a < base + size]
        # The listing, or its records given straight in: ihexconv's, or srec_cat's S-records
        # of them, which must give the same image.
        given = kinds.choice(["gen.lst", "gen.lst", "gen.hex", "gen.s19"])
        data = {"gen.lst": listing, "gen.hex": records}.get(given)
        if data is None:
            data = subprocess.run(["srec_cat", "-multiple", "-", "-Intel", "-o", "-", "-Motorola"],
                                  input=records, capture_output=True, check=True).stdout
        path = os.path.join(runner.work, given)
        with open(path, "wb") as f:
            f.write(data)
        for name in os.listdir(runner.work):
            if name.startswith("gen.") and name.endswith(".bin") or name == "gen.bin":
                os.remove(os.path.join(runner.work, name))
        got = runner.run(args + ["-o", "gen.bin", given])
        what = "generated listing %d as %s, %s" % (checked, given, " ".join(args))
        if not inside:
            if got[0] != 1:
                problems.append("%s: no byte inside, but got %r" % (what, got))
            continue
        files = size // chip
        for number in range(files):
            # Every number as wide as the largest, so that the names sort in order.
            name = "gen.bin" if files == 1 else "gen.%0*d.bin" % (len(str(files - 1)), number)
            wanted = srec_cat_image(records, base, size, fill, lanes, chip, number)
            try:
                with open(os.path.join(runner.work, name), "rb") as f:
                    data = f.read()
            except OSError:
                data = None
            if data != wanted:
                problems.append("%s: %s is not what srec_cat makes (%r)" % (what, name, got))
                break


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("romimage")
    parser.add_argument("ihexconv")
    parser.add_argument("--wine")
    args = parser.parse_args()
    romimage, ihexconv, wine = os.path.abspath(args.romimage), os.path.abspath(args.ihexconv), args.wine
    problems = []
    left = None
    with tempfile.TemporaryDirectory() as work:
        runner = ToolRunner(romimage, wine, work)
        with wine_server(runner):
            check_table(runner, problems)
            check_older_files(runner, problems)
            if not wine:
                check_files_set_up(runner, problems)
                skipped = check_commit_refused(runner, problems)
                if skipped:
                    print("a rename refused at the commit: skipped, %s" % skipped)
            else:
                check_files_set_up_windows(runner, problems)
            left = check_breaks(runner, problems, 30 if wine else 45)
            check_help(runner, problems)
            check_terminal(runner, problems)
            check_checksums(runner, problems, 3 if wine else 12)
            check_generated(runner, ihexconv, problems, 15 if wine else 150)
    problems += runner.bare_lf
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("romimage %s: %d rows of the table, older files, --help and --version, the terminal, "
          "the checksums and the generated listings against srec_cat: all as expected" % (romimage, len(TABLE)))
    if left:
        print("%d breaks: %d left all the older files, %d all the new ones, none a temporary" %
              (left["old"] + left["new"], left["old"], left["new"]))
    return 0


if __name__ == "__main__":
    sys.exit(main())
