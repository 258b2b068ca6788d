#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs lstcheck as a user would: a table of listings with the exact warnings and exit status
that each gives (every kind of warning with a plain twin that gives none), the options, the
exit statuses, standard input (a terminal's too), several files and unreadable ones; and its
--map against the addresses that ihexconv's records cover, on generated listings.

The same tests run the Windows program under Wine, given the loader.

Usage: lstcheck_test.py LSTCHECK IHEXCONV [--wine WINE]
"""

import argparse
import os
import pty
import random
import re
import select
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listings import make_listing  # noqa: E402
from tool_runner import TIME_LIMIT, ToolRunner, wine_server  # noqa: E402

HEXLIST = "hexlist reads a hex file into a listing"
VALUE_FIX = ("write the value alone in the first column, and a remark on a line of its own "
             "that starts with ';'")
REMARK_FIX = "put a remark on a line of its own that starts with ';'"
BOM_ORIGIN = ("1: warning: the file starts with a UTF-8 byte order mark, which makes line 1 an "
              "ignored line: it gives nothing, and loses the origin 0100 that ':0100' would set; "
              "save the file without one [encoding]")
EMPTY = ("1: warning: the listing gives no data byte, so the converters write the end record "
         "alone; a data line starts with a hex digit in its first column [empty]")


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


# Each row: a name, the listing, and the warnings it gives, each without the "FILE:" before
# it. A row that gives none is a plain listing: any warning for it is a false alarm.
TABLE = [
    ("plain", crlf(b":0100", b"3E", b"01", b"C9", b"$0100"), []),
    ("plain in all its forms",
     crlf(b"; a remark may hold anything: 3F ; byte, Entry point, :0100", b"", b":1", b"7",
          b"3e", b":beef", b"ff", b"$F", b"$00f", b";") + b"\x1a", []),
    ("plain with lone CR line ends", b":0100\r3E\r$0100\r", []),
    ("plain, the last line without its line end", b":0100\r\n3E", []),
    ("plain, CP/M padding after the end", crlf(b":0100", b"3E") + b"\x1a" * 5, []),
    ("Unix line ends", b":0100\n3E\n01\nC9\n$0100\n",
     ["1: warning: 5 lone LF bytes do not end a line, only CR LF or CR does, so the lines "
      "around them run together and only 255 bytes of a line count (Unix line ends?); "
      "convert the file to CR LF line ends, for instance with unix2dos [line-ends]", EMPTY]),
    ("one lone LF after a line end", crlf(b":0100", b"3E") + b"\n" + crlf(b"01"),
     ["3: warning: a lone LF byte does not end a line, only CR LF or CR does, so the lines "
      "around it run together and only 255 bytes of a line count (Unix line ends?); convert "
      "the file to CR LF line ends, for instance with unix2dos [line-ends]"]),
    ("a UTF-8 byte order mark", b"\xef\xbb\xbf" + crlf(b":0100", b"3E"),
     [BOM_ORIGIN]),
    ("a UTF-8 byte order mark and Unix line ends", b"\xef\xbb\xbf:0100\n3E\n",
     [BOM_ORIGIN,
      "1: warning: 2 lone LF bytes do not end a line, only CR LF or CR does, so the lines "
      "around them run together and only 255 bytes of a line count (Unix line ends?); "
      "convert the file to CR LF line ends, for instance with unix2dos [line-ends]", EMPTY]),
    ("UTF-16, as PowerShell 5.1 writes it", crlf(b":0100", b"3E").decode().encode("utf-16"),
     ["1: warning: the file is UTF-16 text (it starts with a UTF-16 byte order mark), and the "
      "converters, which read bytes, give no data byte from it; save it as ASCII text "
      "[encoding]"]),
    ("UTF-16 without a byte order mark", crlf(b":0100", b"3E").decode().encode("utf-16-le"),
     ["1: warning: the file looks like UTF-16 text (every other byte is NUL, line after line), "
      "and the converters, which read bytes, give no data byte from it; save it as ASCII text "
      "[encoding]"]),
    ("a stray NUL byte, and the lines after it", crlf(b":0100", b"01\x00", b"3F ; byte"),
     ["2: warning: '01\\x00' holds a NUL byte, which is not text and counts as none of the "
      "line's digits: it gives the byte 01; remove it [encoding]",
      "3: warning: '3F ; byte' gives the byte BE, not 3F: every hex digit on a data line "
      "counts, those of a remark too; " + REMARK_FIX + " [data-text]"]),
    ("a remark after a byte", crlf(b":0100", b"3F ; byte"),
     ["2: warning: '3F ; byte' gives the byte BE, not 3F: every hex digit on a data line "
      "counts, those of a remark too; " + REMARK_FIX + " [data-text]"]),
    ("the remark on a line of its own", crlf(b":0100", b"3F", b"; byte"), []),
    ("a remark that starts with a hex letter", crlf(b":0100", b"Entry point", b"3E"),
     ["2: warning: 'Entry point' is a data line, since it starts with a hex digit, and gives "
      "the byte 0E; write a data byte as its hex digits alone, and start a remark with ';' "
      "[data-text]"]),
    ("the remark behind ';'", crlf(b":0100", b"; Entry point", b"3E"), []),
    ("two bytes on one line", crlf(b"DEAD"),
     ["1: warning: 'DEAD' gives the one byte AD: a data line gives the value of its last two "
      "hex digits; write each byte on a line of its own [data-text]"]),
    ("each byte on a line of its own", crlf(b"DE", b"AD"), []),
    ("an indented byte", crlf(b":0100", b"  3E", b"01"),
     ["2: warning: '  3E' is ignored, since it starts with a blank (the first byte alone "
      "decides what a line is): it gives nothing; start the line in its first column "
      "[ignored-value]"]),
    ("an indented origin, with a tab", crlf(b"\t:0100", b"01"),
     ["1: warning: '\\t:0100' is ignored, since it starts with a tab (the first byte alone "
      "decides what a line is): it gives nothing; start the line in its first column "
      "[ignored-value]"]),
    ("the byte in the first column", crlf(b":0100", b"3E", b"01"), []),
    ("an indented byte before a remark", crlf(b"3E", b"  01;x"),
     ["2: warning: '  01;x' is ignored, since it starts with a blank (the first byte alone "
      "decides what a line is): it gives nothing; " + VALUE_FIX + " [ignored-value]"]),
    ("indented remarks, even of hex letters", crlf(b"  ADD A,B", b"\tBE CAREFUL", b"  Entry", b"3E"), []),
    ("a lone LF inside a remark", b"; a\n; b\nzz\r\n3E\r\n", []),
    ("a lone LF after the last line end", crlf(b"3E") + b"\n", []),
    ("a lone LF that hides a line", b";a\n3E\r\n01\r\n",
     ["1: warning: a lone LF byte does not end a line, only CR LF or CR does, so the lines "
      "around it run together and only 255 bytes of a line count (Unix line ends?); convert "
      "the file to CR LF line ends, for instance with unix2dos [line-ends]"]),
    ("a remark without ';'", crlf(b"Loop", b"3E"),
     ["1: warning: 'Loop' is ignored and gives nothing, since it starts with none of a hex "
      "digit, ':', '$' or ';'; start a remark with ';', as one that starts with A to F is "
      "data [ignored-text]"]),
    ("a remark after an origin", crlf(b":0100 ; reset", b"3E"),
     ["1: warning: ':0100 ; reset' sets the origin to 00EE, not 0100: every hex digit on the "
      "line counts, those of a remark too; " + REMARK_FIX + " [address-text]"]),
    ("a start address of five digits", crlf(b"3E", b"$12345"),
     ["2: warning: '$12345' sets the start address to 2345: an address is the last four hex "
      "digits on its line; write four at most [address-text]"]),
    ("an origin without digits", crlf(b":", b"3E"),
     ["1: warning: ':' sets the origin to 0000: the line holds no hex digit; write the "
      "address after the ':', as in :0100 [address-text]"]),
    ("an origin in C's notation", crlf(b":0x100", b"3E"),
     ["1: warning: ':0x100' sets the origin to 0100: every byte but the hex digits is passed "
      "over; write the address as its hex digits alone, right after the ':' [address-text]"]),
    ("a line of 300 bytes", crlf(b":0100", b"1" * 299 + b"2", b"3E"),
     ["2: warning: the line is 300 bytes long and only its first 255 count: it gives the byte "
      "11; keep a line to one value [long-line]"]),
    ("a remark of 300 bytes", crlf(b";" * 300, b"3E"), []),
    ("text after a Ctrl-Z", crlf(b":0100", b"3E") + b"\x1a" + crlf(b"01", b"C9"),
     ["3: warning: a Ctrl-Z (SUB) ends the listing here, and the 8 bytes after it are not "
      "read, from '01' on; remove the Ctrl-Z, or what follows it [after-end]"]),
    ("a Ctrl-Z inside a line", crlf(b":0100", b"3E\x1a01"),
     ["2: warning: a Ctrl-Z (SUB) ends the listing here, and the 4 bytes after it are not "
      "read, from '01' on; remove the Ctrl-Z, or what follows it [after-end]"]),
    ("one byte after a Ctrl-Z", crlf(b"3E") + b"\x1aX",
     ["2: warning: a Ctrl-Z (SUB) ends the listing here, and the byte after it is not read, "
      "from 'X' on; remove the Ctrl-Z, or what follows it [after-end]"]),
    ("plain, NUL padding after the end", crlf(b"3E") + b"\x1a" + b"\x00" * 123, []),
    ("the same byte at an address twice", crlf(b":0100", b"01", b":0100", b"01"), []),
    ("the same address twice", crlf(b":0100", b"01", b":0100", b"02"),
     ["4: warning: writes 0100 again, which line 2 wrote before: both records go out, and which one a "
      "loader keeps is its own choice; give each address one byte (one warning for the run of lines "
      "that write again from here) [overlap]"]),
    ("a run of lines written again, once", crlf(b":0100", b"01", b"02", b"03", b":0101", b"12",
                                                 b"; remark", b"13", b"14"),
     ["6: warning: writes 0101 again, which line 3 wrote before: both records go out, and which one a "
      "loader keeps is its own choice; give each address one byte (one warning for the run of lines "
      "that write again from here) [overlap]"]),
    ("a run written again, with a slip inside it",
     crlf(b":0100", b"01", b"02", b"03", b":0100", b"11", b"Zzz", b"5", b"13"),
     ["6: warning: writes 0100 again, which line 2 wrote before: both records go out, and which one a "
      "loader keeps is its own choice; give each address one byte (one warning for the run of lines "
      "that write again from here) [overlap]",
      "7: warning: 'Zzz' is ignored and gives nothing, since it starts with none of a hex "
      "digit, ':', '$' or ';'; start a remark with ';', as one that starts with A to F is "
      "data [ignored-text]"]),
    ("each address once", crlf(b":0100", b"01", b":0101", b"02"), []),
    ("a record past FFFF", crlf(b":FFFE", b"01", b"02", b"03"),
     ["4: warning: gives the byte 03 at 0000, since the address ran past FFFF, in the record "
      "that starts at FFFE, which loaders read in ways of their own; keep the data at FFFF and below (an origin line :0000 right after FFFF "
      "starts no record of its own: the address is 0000 already) [wrap]"]),
    ("an origin :0000 right after FFFF", crlf(b":FFFF", b"01", b":0000", b"02"),
     ["4: warning: gives the byte 02 at 0000, since the address ran past FFFF, in the record "
      "that starts at FFFF, which loaders read in ways of their own; keep the data at FFFF and below (an origin line :0000 right after FFFF "
      "starts no record of its own: the address is 0000 already) [wrap]"]),
    ("data on from FFFF, in a record of its own", crlf(b":FFE0", *[b"%02X" % i for i in range(33)]),
     ["34: warning: gives the byte 20 at 0000, since the address ran past FFFF; keep the data at FFFF and below (an origin line :0000 right after FFFF "
      "starts no record of its own: the address is 0000 already) [wrap]"]),
    ("a record up to FFFF", crlf(b":FFFD", b"01", b"02", b"03"), []),
    ("no data", crlf(b"; nothing yet", b"$0100"), [EMPTY]),
    ("no input at all", b"", [EMPTY]),
    ("line numbers count lone CRs and cut lines",
     b":0100\r" + b"1" * 260 + b"\r\n" + b"01\r  02\r\n",
     ["2: warning: the line is 260 bytes long and only its first 255 count: it gives the byte "
      "11; keep a line to one value [long-line]",
      "4: warning: '  02' is ignored, since it starts with a blank (the first byte alone "
      "decides what a line is): it gives nothing; start the line in its first column "
      "[ignored-value]"]),
    # A NUL is not UTF-16: the rest of the file is still checked, and the claim is what the
    # converters take.
    ("a NUL in a short line, then slips", b":0000\r\n3E\r\nA\x00\r\n3E ; ld\r\n:0000\r\n11\r\n\x1aXYZ",
     ["3: warning: 'A\\x00' holds a NUL byte, which is not text and counts as none of the "
      "line's digits: it gives the byte 0A; remove it [encoding]",
      "4: warning: '3E ; ld' gives the byte ED, not 3E: every hex digit on a data line counts, "
      "those of a remark too; " + REMARK_FIX + " [data-text]",
      "6: warning: writes 0000 again, which line 2 wrote before: both records go out, and "
      "which one a loader keeps is its own choice; give each address one byte (one warning "
      "for the run of lines that write again from here) [overlap]",
      "7: warning: a Ctrl-Z (SUB) ends the listing here, and the 3 bytes after it are not "
      "read, from 'XYZ' on; remove the Ctrl-Z, or what follows it [after-end]"]),
    ("the same without its slips", crlf(b":0000", b"3E", b"0A", b"; ld", b":0100", b"11"), []),
    ("plain, NUL padding at the end without a Ctrl-Z", crlf(b"3E") + b"\x00" * 64, []),
    ("a NUL before an origin", crlf(b"\x00:0100", b"3E"),
     ["1: warning: '\\x00:0100' starts with a NUL byte, which makes the whole line ignored: it "
      "gives nothing, and loses the origin 0100 that ':0100' would set; remove the NUL "
      "[encoding]"]),
    ("a NUL before a remark", crlf(b"\x00; made by a tool", b"3E"), []),
    # Indented values, with whatever follows them; their twins start in the first column.
    *[("an indented value: %r" % line, crlf(b"3E", line),
       ["2: warning: %s is ignored, since it starts with a %s (the first byte alone decides "
        "what a line is): it gives nothing; %s [ignored-value]" %
        (quote, "tab" if line[:1] == b"\t" else "blank",
         "start the line in its first column" if plain else VALUE_FIX)])
      # Whether the line, started in its first column, is plain: else that is not the advice.
      for line, quote, plain in [
          (b"\t3E 05", "'\\t3E 05'", False), (b"  3E,", "'  3E,'", True),
          (b"\t3E\tLD A,n", "'\\t3E\\tLD A,n'", False), (b"    0x3E,", "'    0x3E,'", True),
          (b"  3E01", "'  3E01'", False), (b"  : 0100", "'  : 0100'", False),
          (b"  $ 0100", "'  $ 0100'", False), (b"  AF ; xor a", "'  AF ; xor a'", False),
          (b"  C9", "'  C9'", True), (b"  3Eh", "'  3Eh'", True), (b"  0C9h", "'  0C9h'", True)]],
    ("the values in the first column", crlf(b"3E", b"05", b"3E", b"0x3E,", b":0100", b"$0100",
                                              b"C9", b"3Eh"), []),
    ("indented remarks that start with a count",
     crlf(b"3E", b"  2 bytes: address of handler", b"\t3 retries, then halt"), []),
    ("indented remarks", crlf(b"  ADD A,B", b"  ; note", b"\tLD A,n", b"  Loop:", b"  AND 0Fh",
                              b"  BE CAREFUL", b"3E"), []),
    # Whole files that are no listing, said once.
    ("Intel HEX records", b":0300000000A50058\r\n:00000001FF\r\n",
     ["1: warning: the file is Intel HEX records, not a byte listing: to the converters each "
      "record is an origin line, and they give no data byte from it; " + HEXLIST + " [not-listing]"]),
    ("Intel HEX records with LF line ends", b":0300000000A50058\n:0100000011EE\n:00000001FF\n",
     ["1: warning: the file is Intel HEX records, not a byte listing: to the converters the "
      "whole file is one origin line (its line ends are lone LFs), and they give no data byte "
      "from it; " + HEXLIST + " [not-listing]"]),
    ("S-records with LF line ends", b"S10500000AA54B\nS9030000FC\n",
     ["1: warning: the file is Motorola S-records, not a byte listing: to the converters the "
      "whole file is one ignored line (its line ends are lone LFs), and they give no data byte "
      "from it; " + HEXLIST + " [not-listing]"]),
    ("S-records", b"S10500000AA54B\r\nS9030000FC\r\n",
     ["1: warning: the file is Motorola S-records, not a byte listing: to the converters each "
      "record is an ignored line, and they give no data byte from it; " + HEXLIST +
      " [not-listing]"]),
    ("origin lines that are not records", crlf(b":0300", b"00", b":0000", b"01"), []),
    ("an assembler's listing", crlf(b"                ; boot", b"0100            ORG 100h",
                                     b"0100 3E 05      LD A,5", b"0102 21 00 20   LD HL,2000h",
                                     b"0105 77         LD (HL),A", b"0106 C9         RET"),
     ["1: warning: the file looks like an assembler's listing, with an address and bytes at the "
      "start of its lines, not a byte listing: the converters give 5 data bytes from it, one "
      "for each line that starts with a hex digit, from the last two on it; have the assembler "
      "write a binary or an Intel HEX file, and read that with hexlist, which reads a hex file "
      "into a listing [not-listing]"]),
    ("the bytes of that listing", crlf(b":0100", b"3E", b"05", b"21", b"00", b"20", b"77", b"C9"),
     []),
    ("a UTF-8 byte order mark before a remark", b"\xef\xbb\xbf" + crlf(b"; boot", b"3E"), []),
    ("a UTF-8 byte order mark in the middle", crlf(b"3E") + b"\xef\xbb\xbf" + crlf(b"01"),
     ["2: warning: the line starts with a UTF-8 byte order mark, in the middle of the file "
      "(files joined together?), which makes it an ignored line: it gives nothing, and loses "
      "the byte 01 that '01' would give; remove the byte order mark [encoding]"]),
    ("a UTF-8 byte order mark before an indented byte", b"\xef\xbb\xbf" + crlf(b"  3E", b"01"),
     ["1: warning: '\\xEF\\xBB\\xBF  3E' is ignored, since it starts with a UTF-8 byte order mark "
      "and a blank (the first byte alone decides what a line is): it gives nothing; remove the "
      "byte order mark, and start the line in its first column [ignored-value]"]),
    ("a UTF-8 byte order mark before a NUL", b"\xef\xbb\xbf" + crlf(b"\x00:0100", b"01"),
     ["1: warning: '\\xEF\\xBB\\xBF\\x00:0100' starts with a UTF-8 byte order mark and a NUL "
      "byte, which makes the whole line ignored: it gives nothing, and loses the origin 0100 "
      "that ':0100' would set; remove the byte order mark and the NUL [encoding]"]),
    ("a UTF-8 byte order mark in the middle, before a remark",
     crlf(b"3E") + b"\xef\xbb\xbf" + crlf(b"; part two", b"01"),
     ["2: warning: the line starts with a UTF-8 byte order mark, in the middle of the file "
      "(files joined together?), which here loses nothing, since the line is ignored without it "
      "too; remove the byte order mark [encoding]"]),
    ("the files joined without the mark", crlf(b"3E", b"; part two", b"01"), []),
    # Data lines that are more than a byte, and what they most likely meant.
    ("two bytes on a line", crlf(b"3E 01"),
     ["1: warning: '3E 01' gives the one byte 01: it is 2 bytes on one line, and only the last "
      "two hex digits of a line count; write each byte on a line of its own [data-text]"]),
    ("an origin without its colon", crlf(b"0100", b"3E"),
     ["1: warning: '0100' gives the one byte 00, from its last two hex digits: it may be the "
      "origin line :0100 without its ':', or the two bytes 01 and 00 on one line; write an "
      "origin after ':', and each byte on a line of its own [data-text]"]),
    ("an assembler's DB", crlf(b"DB 3Eh"),
     ["1: warning: 'DB 3Eh' gives the byte 3E, from the last two of its hex digits, which "
      "include those of DB; write the byte's hex digits alone, without DB [data-text]"]),
    ("a value in C's or an assembler's notation", crlf(b"0x3E", b"3Eh", b"05,", b"0C9h", b"0FFh"),
     []),
    ("a value of three digits with h", crlf(b"0100h"),
     ["1: warning: '0100h' is a data line, since it starts with a hex digit, and gives the byte "
      "00; write a data byte as its hex digits alone, and start a remark with ';' [data-text]"]),
    # The slips of issue 35, each with its plain twin.
    ("a lone LF past byte 255 of a remark", crlf(b":0100", b"3E") + b"; " + b"0" * 260 + b"\n" +
     crlf(b"05", b"C9"),
     ["3: warning: a lone LF byte does not end a line, only CR LF or CR does, so the lines "
      "around it run together and only 255 bytes of a line count (Unix line ends?); convert "
      "the file to CR LF line ends, for instance with unix2dos [line-ends]"]),
    ("a remark of 262 bytes, the byte on a line of its own",
     crlf(b":0100", b"3E", b"; " + b"0" * 260, b"05", b"C9"), []),
    ("a lone LF past byte 255 before a remark", crlf(b"3E") + b"; " + b"0" * 260 + b"\n; x\r\n",
     []),
    ("lines added with echo to a CR LF listing", crlf(b":0100", b"3E") + b"C9 ; RET\n; ---\n",
     ["3: warning: 'C9 ; RET' gives the byte 9E, not C9: every hex digit on a data line counts, "
      "those of a remark too; " + REMARK_FIX + " [data-text]"]),
    ("a line added with echo, plain", crlf(b":0100", b"3E") + b"C9\n; ---\n", []),
    ("NUL padding of 300 bytes before an origin",
     crlf(b":0100", b"3E") + b"\x00" * 300 + crlf(b":0200", b"05"),
     ["3: warning: the line starts with 300 NUL bytes and no line end after them, which makes "
      "the whole line ignored: it gives nothing, and loses the origin 0200 that ':0200' would "
      "set; end the padding with a line end, or remove it [encoding]"]),
    ("NUL padding of 300 bytes, then a line end", crlf(b":0100", b"3E", b"\x00" * 300, b":0200", b"05"),
     []),
    ("a byte after '#'", crlf(b"3E", b"#05", b"#$05", b"01"),
     ["2: warning: '#05' is ignored, as every line that starts with none of a hex digit, ':', "
      "'$' or ';' is: it gives nothing, though a '#' before a number marks a value to an "
      "assembler; write the byte as 05, in the first column [ignored-value]",
      "3: warning: '#$05' is ignored, as every line that starts with none of a hex digit, ':', "
      "'$' or ';' is: it gives nothing, though a '#' before a number marks a value to an "
      "assembler; write the byte as 05, in the first column [ignored-value]"]),
    ("the byte without '#', and a '#' remark", crlf(b"3E", b"05", b"# 05 bytes", b"01"), []),
    ("a 6502 byte among data lines", crlf(b":0100", b"3E", b"$05", b"01"),
     ["3: warning: '$05' sets the start address to 0005 and gives no byte, though a data line "
      "follows: '$' starts a start line, not a hex number as in 6502 assembly; write a byte as "
      "its digits alone (05), and a start address with four digits ($0005) [address-text]"]),
    ("a short start line at the end", crlf(b":0100", b"3E", b"05", b"01", b"$5"), []),
    ("two start lines of two addresses", crlf(b"$0100", b"3E", b"$0200"),
     ["3: warning: '$0200' sets the start address to 0200, in place of 0100 that line 1 set: the "
      "last start line alone counts; keep one start line [address-text]"]),
    ("the same start line twice", crlf(b"$0100", b"3E", b"$0100"), []),
    # No noise where nothing changes.
    ("plain, a lone LF as the last byte", crlf(b":0100", b"3E") + b"01\n", []),
    ("plain, LF CR line ends", b":0100\n\r3E\n\r01\n\r$0100\n\r", []),
    ("plain, remarks that start with #", crlf(b"# made by gen.py", b"3E"), []),
]


# How a warning tells Windows users to convert line ends.
WINDOWS_LINE_ENDS = ("in PowerShell: Get-Content old.lst | Set-Content -Encoding ascii "
                     "new.lst")


def check_table(runner, problems):
    for number, (name, listing, warnings) in enumerate(TABLE):
        path = runner.file("row%d.lst" % number, listing)
        wanted = "".join("%s:%s\n" % (path, w) for w in warnings)
        if runner.wine:
            wanted = wanted.replace("with unix2dos", WINDOWS_LINE_ENDS)
        got = runner.run([path])
        if got[0] != (1 if warnings else 0) or got[2] != wanted:
            problems.append("%s: got status %d and\n%s\nwanted status %d and\n%s" %
                            (name, got[0], got[2], 1 if warnings else 0, wanted))
        # Standard input, in one piece: the same findings, named <stdin>.
        stdin_wanted = wanted.replace(path + ":", "<stdin>:")
        got = runner.run([], data=listing)
        if got[2] != stdin_wanted:
            problems.append("%s on standard input: got\n%s" % (name, got[2]))


def check_command_line(runner, problems):
    def expect(what, got, status, out=None, err=None):
        if got[0] != status or (out is not None and got[1] != out) or \
                (err is not None and got[2] != err):
            problems.append("%s: got %r" % (what, got))

    plain = runner.file("plain.lst", crlf(b":0100", b"3E", b"$0100"))
    slip = runner.file("slip.lst", crlf(b":0100", b"3F ; byte"))
    status, out, err = runner.run(["--help"])
    if status != 0 or not out.startswith(b"Usage: lstcheck [OPTION]... [FILE]...") or err:
        problems.append("--help: got %r" % ((status, out, err),))
    status, out, err = runner.run(["--version"])
    if status != 0 or not out.startswith(b"lstcheck (hexconv) ") or err:
        problems.append("--version: got %r" % ((status, out, err),))
    usage = ("lstcheck: unrecognized option '--nonsense'\n"
             "Usage: lstcheck [OPTION]... [FILE]...\n"
             "Try 'lstcheck --help' for more information.\n")
    expect("an unknown option", runner.run(["--nonsense", plain]), 2, b"", usage)
    expect("a plain file", runner.run([plain]), 0, b"", "")
    warning = slip + ":2: warning: '3F ; byte'"
    got = runner.run([plain, slip, plain])
    expect("several files, one with a slip", got, 1, b"")
    if not got[2].startswith(warning) or got[2].count("\n") != 1:
        problems.append("several files: got %r" % got[2])
    # "-" among the files is standard input; after "--" a name that starts with "-" is a file.
    got = runner.run([plain, "-"], data=crlf(b"DEAD"))
    expect("standard input among the files", got, 1, b"",
           "<stdin>:1: warning: 'DEAD' gives the one byte AD: a data line gives the value of "
           "its last two hex digits; write each byte on a line of its own [data-text]\n")
    dashed = runner.file("-x.lst", crlf(b"3E"))
    expect("a file named after --", runner.run(["--", dashed]), 0, b"", "")
    # Unreadable files: a message each, the others still checked, status 2 over status 1.
    os.makedirs(os.path.join(runner.work, "folder"), exist_ok=True)
    got = runner.run(["missing.lst", slip, "folder", plain])
    expect("unreadable files", got, 2, b"")
    lines = got[2].splitlines()
    if len(lines) != 3 or not lines[0].startswith("lstcheck: missing.lst: ") or \
            not lines[1].startswith(warning) or not lines[2].startswith("lstcheck: folder: "):
        problems.append("unreadable files: got %r" % got[2])
    # A name that is not ASCII reaches the file system as the user typed it.
    name = runner.file("d\u00e9j\u00e0 \u00fc.lst", crlf(b"DEAD"))
    got = runner.run([name])
    if got[0] != 1 or not got[2].startswith(name + ":1: warning: "):
        problems.append("a file name that is not ASCII: got %r" % (got,))
    # The map, and the map of several files, each under its name.
    expect("--map", runner.run(["--map", plain]), 0, b"0100-0100\t1\nstart 0100\n", "")
    expect("--map of two files", runner.run(["--map", plain, slip]), 1,
           b"plain.lst:\n0100-0100\t1\nstart 0100\nslip.lst:\n0100-0100\t1\nstart 0000\n")
    # Standard input is read once, however often it is named.
    expect("standard input named twice", runner.run(["-", "-"], data=crlf(b"DEAD")), 1, b"",
           "<stdin>:1: warning: 'DEAD' gives the one byte AD: a data line gives the value of "
           "its last two hex digits; write each byte on a line of its own [data-text]\n")
    # Warnings of a kind: bounded, all of them, or none.
    tabs = runner.file("tabs.lst", crlf(*[b"\t3E"] * 12, b"3E"))
    got = runner.run([tabs])
    if got[0] != 1 or got[2].count("[ignored-value]\n") != 10 or not got[2].endswith(
            "tabs.lst: note: 2 more [ignored-value] warnings not shown; --all shows them\n"):
        problems.append("bounded warnings: got %r" % (got,))
    if runner.run(["--all", tabs])[2].count("[ignored-value]\n") != 12:
        problems.append("--all does not show every warning")
    expect("-W no-ignored-value", runner.run(["-W", "no-ignored-value", tabs]), 0, b"", "")
    # The help fits 80 columns; on Windows /? is --help too.
    status, out, err = runner.run(["--help"])
    if any(len(line) >= 80 for line in out.decode().splitlines()):
        problems.append("--help: a line of 80 columns or more")
    # It names the page where the user finds it: on Windows the text beside the program.
    page = "lstcheck.txt" if runner.wine else "lstcheck(1)"
    if (page + " tells of each.").encode() not in out:
        problems.append("--help does not name the page as %s" % page)
    if runner.wine:
        expect("/?", runner.run(["/?"]), 0, out, "")
    else:
        with open("/dev/full", "wb") as full:
            expect("--help to a full disk", runner.run(["--help"], stdout=full), 2, None,
                   "lstcheck: standard output: No space left on device\n")
    # A wildcard is expanded as a Windows program's runtime does, cmd.exe passing it on.
    if runner.wine:
        folder = os.path.join(runner.work, "wild")
        os.makedirs(folder, exist_ok=True)
        for name, data in (("a.lst", crlf(b"DEAD")), ("b.lst", crlf(b"3E")), ("c.txt", b"")):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        got = runner.run(["*.lst"], cwd=folder)
        if got[0] != 1 or not got[2].startswith("a.lst:1: warning: 'DEAD'") or \
                got[2].count("\n") != 1:
            problems.append("a wildcard: got %r" % (got,))
    # A listing fed in pieces of one byte through a pipe.
    listing = crlf(b":0100", b"3F ; byte", b"$0100")
    reader, writer = os.pipe()
    process = runner.popen([], stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(reader)
    for byte in listing:
        os.write(writer, bytes([byte]))
    os.close(writer)
    out, err = process.communicate(timeout=TIME_LIMIT)
    if process.returncode != 1 or \
            err.replace(b"\r\n", b"\n").decode() != runner.run([], data=listing)[2]:
        problems.append("one byte at a time through a pipe: got %r" % ((out, err),))


def check_console(runner, problems):
    """Under Wine, a console shows a file name that is not ASCII as it was typed: the
    messages go to it as UTF-16, not as bytes in its code page."""
    name = runner.file("d\u00e9j\u00e0.lst", crlf(b"DEAD"))
    controller, terminal = pty.openpty()
    process = runner.popen([name], stdin=terminal, stdout=terminal, stderr=terminal)
    os.close(terminal)
    shown = b""
    while select.select([controller], [], [], 30)[0]:
        try:
            piece = os.read(controller, 4096)
        except OSError:  # the terminal's other end has closed
            break
        if not piece:
            break
        shown += piece
    os.close(controller)
    if process.wait(timeout=TIME_LIMIT) != 1 or (name + ":1: warning:").encode() not in shown:
        problems.append("the console shows %r" % shown[:200])


def covered_by_records(hex_text):
    """The addresses that Intel HEX data records cover, each taken modulo 65536."""
    covered, start = set(), 0
    for line in hex_text.decode().splitlines():
        raw = bytes.fromhex(line[1:])
        count, address, kind = raw[0], raw[1] << 8 | raw[2], raw[3]
        if kind == 0:
            covered.update((address + i) % 65536 for i in range(count))
        elif kind == 1:
            start = address
    return covered, start


def map_text(covered, start):
    lines, address = [], 0
    while address < 65536:
        if address not in covered:
            address += 1
            continue
        first = address
        while address < 65536 and address in covered:
            address += 1
        lines.append("%04X-%04X\t%d\n" % (first, address - 1, address - first))
    return "".join(lines) + "start %04X\n" % start


def check_map(runner, ihexconv, problems, count):
    rng = random.Random(19)
    listings = [make_listing(rng) for _ in range(count)]
    listings.append(crlf(b":FFFE", b"01", b"02", b"03", b":0100", b"01", b":0100", b"02"))
    for number, listing in enumerate(listings):
        records = subprocess.run([ihexconv], input=listing, capture_output=True).stdout
        wanted = map_text(*covered_by_records(records)).encode()
        path = runner.file("map%d.lst" % number, listing)
        got = runner.run(["--map", path])[1].replace(b"\r\n", b"\n")
        if got != wanted:
            problems.append("--map of generated listing %d: got\n%s\nwanted\n%s" %
                            (number, got.decode(), wanted.decode()))


def check_terminal(lstcheck, problems):
    """Lines typed at a terminal, where the Enter key's CR arrives as LF, are read as typed:
    a plain listing, with no word of Unix line ends."""
    pid, terminal = pty.fork()
    if pid == 0:
        os.execv(lstcheck, [lstcheck])
    os.write(terminal, b":0100\r3E\r$0100\r")
    os.write(terminal, b"\x04")  # Ctrl-D at the start of a line ends the input
    shown = b""
    while True:
        try:
            piece = os.read(terminal, 4096)
        except OSError:  # the program has ended and closed its side
            break
        if not piece:
            break
        shown += piece
    _, status = os.waitpid(pid, 0)
    if os.waitstatus_to_exitcode(status) != 0 or b"warning" in shown:
        problems.append("typed at a terminal: status %d, shown %r" %
                        (os.waitstatus_to_exitcode(status), shown))


# --- Every warning's claim, held to what ihexconv writes ------------------------------------

# Slips that people make, put into generated listings at random.
SLIPS = [b"3F ; byte", b"\t3E 05", b"  3E,", b"\t3E\tLD A,n", b"    0x3E,", b"  3E01",
         b"  : 0100", b"  $ 0100", b"DEAD", b"0100", b"3E 01", b"DB 3Eh", b"Entry point",
         b":0100 ; reset", b"$12345", b":", b":0x100", b"A\x00", b"\x00:0100", b"\x00\x00",
         b"Loop", b"# note", b"1" * 300, b":" + b"2" * 300, b"\xef\xbb\xbf3E", b"  ADD A,B",
         b"0x3E,", b"3E,05", b"  C9", b"\x00", b"3E\n01", b"; a\n3E", b"\n",
         b"; " + b"0" * 260 + b"\n05", b"C9 ; RET\n; ---\n", b"\x00" * 300 + b":0200", b"#05",
         b"#$05", b"$05", b"$0200", b"0C9h", b"  2 bytes: address", b"\t3E\tLD A,n",
         b"\xef\xbb\xbf; part two", b"\xef\xbb\xbf  3E", b"3E05"]


def with_slips(rng, listing):
    """`listing` with a few slips put in at line ends, and perhaps a Ctrl-Z with text after it."""
    for _ in range(rng.randrange(1, 6)):
        ends = [i + 1 for i, byte in enumerate(listing) if byte == CR] + [0]
        at = rng.choice(ends)
        listing = listing[:at] + rng.choice(SLIPS) + b"\r\n" + listing[at:]
    if rng.random() < 0.1:
        listing = b"\xef\xbb\xbf" + listing
    return listing


CR, LF, SUB = 0x0D, 0x0A, 0x1A


def converter_lines(data):
    """The lines as the converters take them, each as (start, end): from its first byte to
    past its line end (CR, or CR LF), up to a SUB or the end of the data."""
    end = data.find(bytes([SUB]))
    data = data if end < 0 else data[:end]
    lines, pos = [], 0
    while pos < len(data):
        cr = data.find(bytes([CR]), pos)
        stop = len(data) if cr < 0 else cr + 1
        if stop < len(data) and data[stop] == LF and cr >= 0:
            stop += 1
        lines.append((pos, stop))
        pos = stop
    return lines


def data_records(hex_text):
    """The (address, byte) pairs of Intel HEX data records in their order, and the start."""
    pairs, start = [], 0
    for line in hex_text.decode().splitlines():
        raw = bytes.fromhex(line[1:])
        count, address, kind = raw[0], raw[1] << 8 | raw[2], raw[3]
        if kind == 0:
            pairs += [((address + i) % 65536, raw[4 + i]) for i in range(count)]
        elif kind == 1:
            start = address
    return pairs, start


CLAIM_BYTE = re.compile(rb"gives the (?:one )?byte ([0-9A-F]{2})")
CLAIM_ADDRESS = re.compile(rb"sets the (origin|start address) to ([0-9A-F]{4})")
CLAIM_COUNT = re.compile(rb"give (no|\d+) data bytes? from it")


def claim_problems(listing, warnings, ihexconv):
    """What in `warnings` (lstcheck's lines, without the file's name) is not so in what
    ihexconv writes for `listing`."""
    def convert(data):
        return subprocess.run([ihexconv], input=data, capture_output=True).stdout

    output = convert(listing)
    pairs, start = data_records(output)
    lines = converter_lines(listing)
    kinds = [listing[a:a + 1] for a, _ in lines]
    is_data = [k != b"" and k in b"0123456789ABCDEFabcdef" for k in kinds]
    problems = []
    for warning in warnings:
        number, _, text = warning.partition(b": warning: ")
        number = int(number)
        said = text.split(b"loses")[0]  # what it loses is what the line would give
        index = number - 1
        byte, address, count = (CLAIM_BYTE.search(said), CLAIM_ADDRESS.search(said),
                                CLAIM_COUNT.search(said))
        if count or b"[empty]" in text:
            wanted = 0 if not count or count.group(1) == b"no" else int(count.group(1))
            if len(pairs) != wanted:
                problems.append("says %d data bytes, ihexconv writes %d" % (wanted, len(pairs)))
        elif byte and b"[wrap]" not in text or byte and index < len(lines):
            k = sum(is_data[:index])
            if not is_data[index] or k >= len(pairs) or pairs[k][1] != int(byte.group(1), 16):
                problems.append("line %d: not the byte %s" % (number, byte.group(1).decode()))
            elif b"at 0000" in text and pairs[k][0] != 0:
                problems.append("line %d: not at 0000" % number)
        elif address:
            value = int(address.group(2), 16)
            if address.group(1) == b"origin":
                k = sum(is_data[:index + 1])
                follows = next((i for i in range(index + 1, len(lines))
                                if is_data[i] or kinds[i] == b":"), None)
                if kinds[index] != b":" or (follows is not None and is_data[follows] and
                                            pairs[k][0] != value):
                    problems.append("line %d: not the origin %04X" % (number, value))
            elif kinds[index] != b"$" or (b"$" not in kinds[index + 1:] and start != value):
                problems.append("line %d: not the start %04X" % (number, value))
        elif b"gives nothing" in said or b"is ignored" in said:
            # The line emptied, its line end kept: an empty line gives nothing.
            a, b = lines[index]
            end = listing.find(bytes([CR]), a, b)
            if convert(listing[:a] + listing[b if end < 0 else end:]) != output:
                problems.append("line %d gives something" % number)
        if b"[after-end]" in text and convert(listing[:listing.find(bytes([SUB])) + 1]) != output:
            problems.append("the text after the Ctrl-Z is read")
        if b"[overlap]" in text:
            again = int(text.split(b"writes ")[1][:4], 16)
            if [p[0] for p in pairs].count(again) < 2:
                problems.append("line %d: %04X is written once" % (number, again))
    return problems


def check_claims(runner, ihexconv, problems, count):
    rng = random.Random(27)
    for number in range(count):
        listing = with_slips(rng, make_listing(rng))
        path = runner.file("claim%d.lst" % number, listing)
        err = runner.run(["--all", path])[2].encode("utf-8", "surrogateescape")
        warnings = [line[len(path) + 1:] for line in err.replace(b"\r\n", b"\n").splitlines()
                    if b": warning: " in line]
        for problem in claim_problems(listing, warnings, ihexconv):
            problems.append("claim of generated listing %d: %s\n%r\n%s" %
                            (number, problem, listing[:300], err.decode("utf-8", "replace")))


# Listings that real assemblers wrote (z80asm --list, sdasz80 -l, sdcc's .lst and .rst,
# ca65 -l, pasmo -d) from the sources beside them, kept as they were written (LF line ends)
# and with CR LF: each is named once as an assembler's listing, with the count of data bytes
# that the converters really give from it.
ASM = os.path.join(os.path.dirname(os.path.abspath(__file__)), "listings", "asm")


def assembler_row(name, listing):
    given = sum(1 for a, b in converter_lines(listing)
                if listing[a:a + 1] != b"" and listing[a:a + 1] in b"0123456789ABCDEFabcdef")
    count = "no data byte" if given == 0 else "1 data byte" if given == 1 else "%d data bytes" % given
    each = "" if given == 0 else (", one for each line that starts with a hex digit, from the "
                                  "last two on it")
    return (name, listing,
            ["1: warning: the file looks like an assembler's listing, with an address and bytes "
             "at the start of its lines, not a byte listing: the converters give %s from it%s; "
             "have the assembler write a binary or an Intel HEX file, and read that with "
             "hexlist, which reads a hex file into a listing [not-listing]" % (count, each)])


for _name in ("z80asm.lst", "sdasz80.lst", "sdcc.lst", "sdcc.rst", "ca65.lst", "pasmo.lst"):
    with open(os.path.join(ASM, _name), "rb") as _f:
        _listing = _f.read()
    TABLE.append(assembler_row(_name, _listing))
    TABLE.append(assembler_row(_name + " with CR LF", _listing.replace(b"\n", b"\r\n")))
TABLE += [
    ("the bytes that those assemblers wrote, as a listing",
     crlf(b":0100", *[b"%02X" % b for b in bytes.fromhex("3E05210020773D20FDC94F4B00")]), []),
    # The forms of address and bytes that assemblers write.
    assembler_row("an address of decimal digits", crlf(b"0100 3E05  LD A,5", b"0102 210020  LD HL,2000h",
                                                        b"0105 77  LD (HL),A", b"0106 C9  RET")),
    assembler_row("an address and a colon", crlf(b"0100:3E05\tLD A,5", b"0102:210020\tLD HL,2000h",
                                                  b"0105:77\tLD (HL),A")),
    assembler_row("an address with h", crlf(b"0100h 3E 05  LD A,5", b"0102h 21 00 20  LD HL,2000h",
                                             b"0105h 77  LD (HL),A")),
    assembler_row("six-digit addresses", crlf(b"000100 3E 05  LD A,5", b"000102 21 00 20  LD HL,2000h",
                                               b"000105 77  LD (HL),A")),
    # A dump of bytes, as od and hexdump write one, is no assembler's listing.
    ("od's dump", crlf(b"0000000 053e 0021 7720 203d", b"0000010 c9fd 4b4f 0000 0000",
                       b"0000020 c9fd 4b4f 0000 0000", b"0000030"),
     ["1: warning: '0000000 053e 0021 7720 203d' gives the one byte 3D: it is 5 numbers on one "
      "line, and only the last two hex digits of a line count; write each byte on a line of its "
      "own [data-text]",
      "2: warning: '0000010 c9fd 4b4f 0000 0000' gives the one byte 00: it is 5 numbers on one "
      "line, and only the last two hex digits of a line count; write each byte on a line of its "
      "own [data-text]",
      "3: warning: '0000020 c9fd 4b4f 0000 0000' gives the one byte 00: it is 5 numbers on one "
      "line, and only the last two hex digits of a line count; write each byte on a line of its "
      "own [data-text]",
      "4: warning: '0000030' gives the one byte 30: a data line gives the value of its last two "
      "hex digits; write each byte on a line of its own [data-text]"]),
]


# More slips, each as a user makes it, and the plain lines beside them.
LINE_ENDS_ONE = ("a lone LF byte does not end a line, only CR LF or CR does, so the lines around "
                 "it run together and only 255 bytes of a line count (Unix line ends?); convert "
                 "the file to CR LF line ends, for instance with unix2dos [line-ends]")
HASH_BYTE = ("is ignored, as every line that starts with none of a hex digit, ':', '$' or ';' "
             "is: it gives nothing, though a '#' before a number marks a value to an assembler; ")
TABLE += [
    ("a lone LF past byte 255 of a remark, before an origin",
     crlf(b":0100", b"3E") + b"; " + b"0" * 260 + b"\n:0200\r\n" + crlf(b"05"),
     ["3: warning: " + LINE_ENDS_ONE]),
    ("a lone LF past byte 255 of a remark, before a start line",
     crlf(b":0100", b"3E") + b"; " + b"0" * 260 + b"\n$0100\r\n" + crlf(b"05"),
     ["3: warning: " + LINE_ENDS_ONE]),
    ("NUL padding of 300 bytes before an origin, then a lone LF",
     crlf(b":0100", b"3E") + b"\x00" * 300 + b":0200\n05\r\n" + crlf(b"01"),
     ["3: warning: the line starts with 300 NUL bytes and no line end after them, which makes "
      "the whole line ignored: it gives nothing, and loses the origin 0200 that ':0200' would "
      "set; end the padding with a line end, or remove it [encoding]",
      "3: warning: " + LINE_ENDS_ONE]),
    # ihexconv sets ECEE from ':0200 ; this remark...' on a line of its own.
    ("NUL padding of 300 bytes before an origin and a long remark",
     crlf(b":0100", b"3E") + b"\x00" * 300 +
     crlf(b":0200 ; this remark is long enough to be cut short in the quote", b"05"),
     ["3: warning: the line starts with 300 NUL bytes and no line end after them, which makes "
      "the whole line ignored: it gives nothing, and loses the origin ECEE that ':0200 ; this "
      "remark is long enough to be...' would set; end the padding with a line end, or remove "
      "it [encoding]"]),
    ("NUL padding of 300 bytes before a remark", crlf(b":0100", b"3E") + b"\x00" * 300 +
     crlf(b"; a remark", b"05"), []),
    ("a byte after '#' and a remark", crlf(b"3E", b"#05 ; five", b"#05 bytes", b"01"),
     ["2: warning: '#05 ; five' " + HASH_BYTE + "write the byte as 05, in the first column "
      "[ignored-value]"]),
    ("an address after '#'", crlf(b"3E", b"#0100", b"01"),
     ["2: warning: '#0100' " + HASH_BYTE + "write a byte as its hex digits alone, in the first "
      "column [ignored-value]"]),
    ("a byte after '#', added with echo after a remark", crlf(b"3E") + b"; ---\n#05\r\n" +
     crlf(b"01"),
     ["2: warning: '#05' " + HASH_BYTE + "write the byte as 05, in the first column "
      "[ignored-value]"]),
    ("a byte and a remark, indented and not",
     crlf(b":0100", b"3E", b"\tC;", b"C;", b"3,", b"\t3,"),
     ["3: warning: '\\tC;' is ignored, since it starts with a tab (the first byte alone decides "
      "what a line is): it gives nothing; " + VALUE_FIX + " [ignored-value]",
      "4: warning: 'C;' gives the byte 0C: every hex digit on a data line counts, those of a "
      "remark too; " + REMARK_FIX + " [data-text]",
      "6: warning: '\\t3,' is ignored, since it starts with a tab (the first byte alone decides "
      "what a line is): it gives nothing; start the line in its first column [ignored-value]"]),
    ("a word of hex letters and a comma", crlf(b"3E", b"BEEF,"),
     ["2: warning: 'BEEF,' is a data line, since it starts with a hex digit, and gives the byte "
      "EF; write a data byte as its hex digits alone, and start a remark with ';' [data-text]"]),
    ("a 6502 byte, then a warning held until a data line follows",
     crlf(b":0100", b"3E", b"$05", b"#05", b"01"),
     ["3: warning: '$05' sets the start address to 0005 and gives no byte, though a data line "
      "follows: '$' starts a start line, not a hex number as in 6502 assembly; write a byte as "
      "its digits alone (05), and a start address with four digits ($0005) [address-text]",
      "4: warning: '#05' " + HASH_BYTE + "write the byte as 05, in the first column "
      "[ignored-value]"]),
    ("Intel HEX, one line end a lone LF", b":0100000041BE\r\n:00000001FF\n",
     ["1: warning: the file is Intel HEX records, not a byte listing: to the converters each "
      "record is an origin line, and they give no data byte from it; " + HEXLIST +
      " [not-listing]"]),
    # One warning for a start line with more than its digits, before a data line too.
    ("a short start line with a comma, before a data line", crlf(b":0100", b"3E", b"$5,", b"01"),
     ["3: warning: '$5,' sets the start address to 0005: every byte but the hex digits is passed "
      "over; write the address as its hex digits alone, right after the '$' [address-text]"]),
    assembler_row("an address with H", crlf(b"0100H 3E 05  LD A,5", b"0102H 21 00 20  LD HL,2000h",
                                             b"0105H 77  LD (HL),A")),
]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("lstcheck")
    parser.add_argument("ihexconv")
    parser.add_argument("--wine")
    args = parser.parse_args()
    lstcheck, ihexconv, wine = os.path.abspath(args.lstcheck), os.path.abspath(args.ihexconv), args.wine
    problems = []
    with tempfile.TemporaryDirectory() as work:
        runner = ToolRunner(lstcheck, wine, work, text_output=True)
        with wine_server(runner):
            check_table(runner, problems)
            check_command_line(runner, problems)
            if wine:
                check_console(runner, problems)
            else:
                check_terminal(lstcheck, problems)
            # Under Wine every start takes a while: fewer generated listings there.
            check_map(runner, ihexconv, problems, 20 if wine else 200)
            check_claims(runner, ihexconv, problems, 15 if wine else 300)
    problems += runner.bare_lf
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("lstcheck %s: %d listings in the table, the command line and the map: all as "
          "expected" % (lstcheck, len(TABLE)))
    return 0


if __name__ == "__main__":
    sys.exit(main())
