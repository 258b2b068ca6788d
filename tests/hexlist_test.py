#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs hexlist as a user would: a table of hex files, each with the exact listing or the
exact error line and exit status it gives (every record type, every fault, each line end);
the command line, binaries, several files, unreadable files and a failed write; the round
trip of generated listings through both converters and back; and, with --peers, files that
srec_cat, objcopy and Python's intelhex write, read back and compared by content with what
those tools read from them.

The same tests run the Windows program under Wine, given the loader.

Usage: hexlist_test.py HEXLIST IHEXCONV SRECCONV LSTCHECK [--wine WINE] [--peers]
"""

import argparse
import os
import random
import re
import resource
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listings import Described, make_listing  # noqa: E402
from tool_runner import TIME_LIMIT, ToolRunner, wine_server  # noqa: E402


# --- Records, encoded here apart from the programs ------------------------------------------

def ihex(kind, address, data=b"", checksum=None):
    raw = bytes([len(data), address >> 8, address & 0xFF, kind]) + data
    if checksum is None:
        checksum = -sum(raw) & 0xFF
    return (":" + (raw + bytes([checksum])).hex().upper()).encode()


def srec(kind, address, data=b"", checksum=None):
    size = {0: 2, 1: 2, 2: 3, 3: 4, 5: 2, 6: 3, 7: 4, 8: 3, 9: 2}[kind]
    raw = bytes([size + len(data) + 1]) + address.to_bytes(size, "big") + data
    if checksum is None:
        checksum = ~sum(raw) & 0xFF
    return b"S%d" % kind + (raw + bytes([checksum])).hex().upper().encode()


END = ihex(1, 0)


def crlf(*lines):
    return b"".join(line + b"\r\n" for line in lines)


def listing(*lines):
    return "".join(line + "\r\n" for line in lines).encode()


def data_lines(data):
    return ["%02X" % byte for byte in data]


ABC = bytes([0x02, 0x33, 0x7A])
SIXTEEN = bytes(range(0x10, 0x20))
CUT = "the file ends without an end record (01): it may be cut short"
PAST = ", past FFFF: a 16-bit listing cannot hold it"

# Each row: a name, the file, and either the listing it gives (status 0) or the error line
# after "FILE:" (status 1), with nothing of the file's listing: a pipeline must not take half
# of one for the whole.
TABLE = [
    # Intel HEX, with each line end.
    ("data and end, CR LF", crlf(ihex(0, 0x30, ABC), END),
     listing(":0030", "02", "33", "7A", "$0000"), None),
    ("LF line ends", ihex(0, 0x30, ABC) + b"\n" + END + b"\n",
     listing(":0030", "02", "33", "7A", "$0000"), None),
    ("lone CR line ends", ihex(0, 0x30, ABC) + b"\r" + END + b"\r",
     listing(":0030", "02", "33", "7A", "$0000"), None),
    ("lower case, no line end at the end", ihex(0, 0x30, ABC).lower() + b"\r\n" + END.lower(),
     listing(":0030", "02", "33", "7A", "$0000"), None),
    ("blanks at line ends, empty lines, a Ctrl-Z and padding after the end",
     ihex(0, 0x30, ABC) + b" \t\r\n\r\n" + END + b"  \r\n\x1a\x1a\x00\r\n",
     listing(":0030", "02", "33", "7A", "$0000"), None),
    ("data at 0000 first needs no origin", crlf(ihex(0, 0, b"\x41"), END),
     listing("41", "$0000"), None),
    ("records that follow on, then a gap",
     crlf(ihex(0, 0x100, ABC), ihex(0, 0x103, ABC), ihex(0, 0x200, ABC), END),
     listing(":0100", *data_lines(ABC * 2), ":0200", *data_lines(ABC), "$0000"), None),
    ("the end record's address is the start", crlf(ihex(0, 0x100, ABC), ihex(1, 0x100)),
     listing(":0100", *data_lines(ABC), "$0100"), None),
    ("extended segment address 0100 and start segment address 0100:2000",
     crlf(ihex(2, 0, b"\x01\x00"), ihex(0, 0x2000, ABC), ihex(3, 0, b"\x01\x00\x20\x00"), END),
     listing(":3000", *data_lines(ABC), "$3000"), None),
    ("extended linear address 0000 and start linear address, over the end record's",
     crlf(ihex(4, 0, b"\x00\x00"), ihex(0, 0xE000, ABC), ihex(5, 0, b"\x00\x00\xE0\x00"),
          ihex(1, 0x1234)),
     listing(":E000", *data_lines(ABC), "$E000"), None),
    ("a record that runs past FFFF wraps to 0000, as the converters write it",
     crlf(ihex(0, 0xFFFE, ABC), END), listing(":FFFE", *data_lines(ABC), "$0000"), None),
    ("data at 0000 after data at FFFF starts a record of its own",
     crlf(ihex(0, 0xFFF0, SIXTEEN), ihex(0, 0, ABC), END),
     listing(":FFF0", *data_lines(SIXTEEN),
             "; a record of its own at 0000, not the one before it run on past FFFF",
             ":FFFF", ":0000", *data_lines(ABC), "$0000"), None),
    ("overlapping records, in the file's order",
     crlf(ihex(0, 0x100, ABC), ihex(0, 0x101, b"\xFF"), END),
     listing(":0100", *data_lines(ABC), ":0101", "FF", "$0000"), None),
    ("a data record without data", crlf(ihex(0, 0x100), END), listing("$0000"), None),
    # Intel HEX faults.
    ("not a record", crlf(b"hello"), b"",
     "1: error: the line is not a record: an Intel HEX record starts with ':', an S-record "
     "with 'S'"),
    ("an S-record in Intel HEX", crlf(ihex(0, 0x30, ABC), srec(1, 0x30, ABC), END),
     b"",
     "2: error: the line is not an Intel HEX record: it does not start with ':'"),
    ("a character that is not a hex digit", crlf(b":0300300002337G1E", END), b"",
     "1: error: 'G' in column 15 is not a hex digit"),
    ("a blank inside a record", crlf(b":03003000 02337A1E", END), b"",
     "1: error: ' ' in column 10 is not a hex digit"),
    ("a control byte", crlf(b":03003000\x0002337A1E", END), b"",
     "1: error: the byte 00 in column 10 is not a hex digit"),
    ("an odd number of digits", crlf(b":0300300002337A1", END), b"",
     "1: error: the record has an odd number of hex digits (15)"),
    ("a byte count that does not match", crlf(b":0400300002337A1D", END), b"",
     "1: error: the byte count is 4, but the record holds 3 data bytes"),
    ("a record too short to have a type", crlf(b":0000", END), b"",
     "1: error: the record is too short: it holds 2 bytes, and one holds at least 5 (byte "
     "count, address, type and checksum)"),
    ("a wrong checksum", crlf(ihex(0, 0x30, ABC, checksum=0x1F), END), b"",
     "1: error: wrong checksum: the record has 1F, its bytes give 1E"),
    ("an unknown record type", crlf(ihex(6, 0, b"\x00\x00"), END), b"",
     "1: error: unknown record type 06"),
    ("data past FFFF under an extended linear address",
     crlf(ihex(4, 0, b"\x00\x01"), ihex(0, 0, ABC), END), b"",
     "2: error: the data runs from 10000 to 10002" + PAST),
    ("a record that runs past FFFF under an extended address",
     crlf(ihex(4, 0, b"\x00\x00"), ihex(0, 0xFFFE, ABC), END), b"",
     "2: error: the data runs from FFFE to 10000" + PAST),
    ("data past FFFF under an extended segment address",
     crlf(ihex(2, 0, b"\x0F\x00"), ihex(0, 0x1000, ABC), END), b"",
     "2: error: the data runs from 10000 to 10002" + PAST),
    ("an 02 record's segment at 0000: the offset runs on from FFFF to 0000 within it",
     crlf(ihex(2, 0, b"\x00\x00"), ihex(0, 0xFFFE, ABC), END),
     listing(":FFFE", *data_lines(ABC), "$0000"), None),
    ("an 02 record's segment elsewhere: the offset wraps within it, which is past FFFF",
     crlf(ihex(2, 0, b"\x01\x00"), ihex(0, 0xFFFE, ABC), END), b"",
     "2: error: the data runs from 10FFE to 10FFF" + PAST),
    ("after an 04 record the address does not wrap",
     crlf(ihex(2, 0, b"\x00\x00"), ihex(4, 0, b"\x00\x00"), ihex(0, 0xFFFE, ABC), END), b"",
     "3: error: the data runs from FFFE to 10000" + PAST),
    ("a start segment address past FFFF", crlf(ihex(3, 0, b"\x10\x00\xF0\x00"), END), b"",
     "1: error: the start address 1000:F000 is 1F000" + PAST),
    ("a start linear address past FFFF", crlf(ihex(5, 0, b"\x00\x01\x23\x45"), END), b"",
     "1: error: the start address 12345" + PAST),
    ("an end record with data", crlf(ihex(1, 0, b"\x00")), b"",
     "1: error: an end record (01) holds 1 byte, but one holds 0"),
    ("an extended address of three bytes", crlf(ihex(4, 0, b"\x00\x00\x00"), END), b"",
     "1: error: an extended linear address record (04) holds 3 bytes, but one holds 2"),
    ("a record after the end record", crlf(ihex(0, 0x30, ABC), END, ihex(0, 0x40, ABC)),
     b"",
     "3: error: a record after the end record of line 2"),
    ("cut short: no end record", crlf(ihex(0, 0x30, ABC)), b"",
     "1: error: " + CUT),
    ("cut short inside a record", crlf(ihex(0, 0x30, ABC)) + b":0300", b"",
     "2: error: the record is too short: it holds 2 bytes, and one holds at least 5 (byte "
     "count, address, type and checksum)"),
    ("text after the Ctrl-Z", crlf(ihex(0, 0x30, ABC), END) + b"\x1a" + crlf(END),
     b"",
     "3: error: text after the Ctrl-Z that ends the file"),
    ("a Ctrl-Z before the end record", crlf(ihex(0, 0x30, ABC)) + b"\x1a",
     b"", "2: error: " + CUT),
    ("an empty file", b"", b"", "1: error: the file holds no record"),
    ("a UTF-8 byte order mark", b"\xef\xbb\xbf" + crlf(ihex(0, 0x30, ABC), END), b"",
     "1: error: the file starts with a UTF-8 byte order mark; save it without one"),
    ("a UTF-8 byte order mark alone on the first line",
     b"\xef\xbb\xbf" + crlf(b"", ihex(0, 0x30, ABC), END), b"",
     "1: error: the file starts with a UTF-8 byte order mark; save it without one"),
    ("UTF-16, as PowerShell 5.1's > writes it",
     b"\xff\xfe" + crlf(ihex(0, 0x30, ABC), END).decode().encode("utf-16-le"), b"",
     "1: error: the file is UTF-16 text (it starts with a UTF-16 byte order mark); save it as "
     "ASCII text"),
    ("UTF-16 without its mark", crlf(ihex(0, 0x30, ABC), END).decode().encode("utf-16-be"), b"",
     "1: error: the file looks like UTF-16 text (every other byte is NUL); save it as ASCII "
     "text"),
    ("NUL padding with no Ctrl-Z", crlf(ihex(0, 0x30, ABC), END) + b"\x00" * 100, b"",
     "3: error: the line is NUL padding, with no Ctrl-Z before it to end the file's text"),
    ("NUL padding longer than any record, with no Ctrl-Z",
     crlf(ihex(0, 0x30, ABC), END) + b"\x00" * 5000, b"",
     "3: error: the line is NUL padding, with no Ctrl-Z before it to end the file's text"),
    ("a line longer than any record", crlf(b":" + b"0" * 1100, END), b"",
     "1: error: the line is longer than any record (over 1024 characters)"),
    ("a line of 1024 characters is still read as a record", crlf(b":" + b"0" * 1023, END), b"",
     "1: error: the record has an odd number of hex digits (1023)"),
    # S-records.
    ("header, S1, count and S9",
     crlf(srec(0, 0, b"HDR\r\nmonitor\x00"), srec(1, 0x100, ABC), srec(5, 1), srec(9, 0x100)),
     listing("; HDRmonitor", ":0100", *data_lines(ABC), "$0100"), None),
    ("blanks in a header are kept, its other control bytes dropped",
     crlf(srec(0, 0, b" ROM  v1.2 \tx\x7f"), srec(1, 0x100, ABC), srec(5, 1)),
     listing(";  ROM  v1.2 x", ":0100", *data_lines(ABC)), None),
    ("a header of no text, as many tools write it, gives no remark",
     crlf(srec(0, 0, b""), srec(1, 0x100, ABC), srec(5, 1)), listing(":0100", *data_lines(ABC)),
     None),
    ("S2, S3 and S8, LF line ends",
     srec(2, 0x1000, ABC) + b"\n" + srec(3, 0x2000, ABC) + b"\n" + srec(6, 2) + b"\n" +
     srec(8, 0x2000) + b"\n",
     listing(":1000", *data_lines(ABC), ":2000", *data_lines(ABC), "$2000"), None),
    ("S7 up to FFFF, lone CR", srec(3, 0xFFFD, ABC) + b"\r" + srec(7, 0xFFFF) + b"\r",
     listing(":FFFD", *data_lines(ABC), "$FFFF"), None),
    ("no termination record, as srec_cat writes it", crlf(srec(1, 0x100, ABC), srec(5, 1)),
     listing(":0100", *data_lines(ABC)), None),
    ("an S1 record past FFFF wraps, as srecconv writes it", crlf(srec(1, 0xFFFF, ABC)),
     listing(":FFFF", *data_lines(ABC)), None),
    # S-record faults.
    ("an unknown S4", crlf(srec(1, 0, ABC), b"S4030000FC"), b"",
     "2: error: unknown record type S4"),
    ("a letter for a type", crlf(b"SX030000FC"), b"", "1: error: unknown record type SX"),
    ("a character in an S-record that is not a hex digit", crlf(b"S1060100023G7A3B"), b"",
     "1: error: 'G' in column 12 is not a hex digit"),
    ("an S-record with an odd number of digits", crlf(b"S1060100023"), b"",
     "1: error: the record has an odd number of hex digits (9)"),
    ("a wrong S5 count of one", crlf(srec(1, 0, ABC), srec(5, 2)), b"",
     "2: error: the record count (S5) is 2, but 1 data record comes before it"),
    ("a wrong S6 count", crlf(srec(6, 1)), b"",
     "1: error: the record count (S6) is 1, but 0 data records come before it"),
    ("a wrong S-record checksum", crlf(srec(1, 0x100, ABC, checksum=0)), b"",
     "1: error: wrong checksum: the record has 00, its bytes give 49"),
    ("a byte count that does not match the S-record", crlf(b"S107010002337A3B"), b"",
     "1: error: the byte count is 7, but 6 bytes follow it"),
    ("an S1 record too short for its address", crlf(b"S10200FD"), b"",
     "1: error: the record is too short: an S1 record holds a 2-byte address and a checksum"),
    ("S alone", crlf(b"S"), b"", "1: error: the record is too short: it holds no byte count"),
    ("an S-record of byte count 0, whose count is no checksum", crlf(b"S100"), b"",
     "1: error: the byte count is 0, but a record holds at least its checksum"),
    ("a wrong S5 count", crlf(srec(1, 0, ABC), srec(1, 3, ABC), srec(5, 3)),
     b"", "3: error: the record count (S5) is 3, but 2 data records "
     "come before it"),
    ("a data record after the count", crlf(srec(1, 0, ABC), srec(5, 1), srec(1, 3, ABC)),
     b"", "3: error: a data record after the record count of line 2, "
     "which counts those before it"),
    ("S2 data past FFFF", crlf(srec(2, 0xFFFE, ABC)), b"",
     "1: error: the data runs from FFFE to 10000" + PAST),
    ("an S8 start past FFFF", crlf(srec(1, 0, ABC), srec(8, 0x10000)), b"",
     "2: error: the start address 10000" + PAST),
    ("an S9 with data", crlf(srec(9, 0, b"\x00")), b"",
     "1: error: an S9 record holds no data, but this one holds 1 byte"),
    ("a record after S9", crlf(srec(9, 0), srec(1, 0, ABC)), b"",
     "2: error: a record after the termination record of line 1"),
    ("Intel HEX among S-records", crlf(srec(1, 0, ABC), END), b"",
     "2: error: the line is not an S-record: it does not start with 'S'"),
]


def check_table(runner, problems):
    for number, (name, data, out, error) in enumerate(TABLE):
        path = runner.file("row%d.hex" % number, data)
        wanted = (1, out, "%s:%s\n" % (path, error)) if error else (0, out, "")
        got = runner.run([path])
        if got != wanted:
            problems.append("%s: got %r, wanted %r" % (name, got, wanted))
        # Standard input, and a pipe that gives one byte at a time: the same, named <stdin>.
        wanted = (wanted[0], wanted[1], wanted[2].replace(path + ":", "<stdin>:"))
        if runner.run([], data=data) != wanted:
            problems.append("%s on standard input: got %r" % (name, runner.run([], data=data)))
        if number % 8 == 0 and byte_by_byte(runner, data) != wanted:
            problems.append("%s one byte at a time: got %r" % (name, byte_by_byte(runner, data)))


def byte_by_byte(runner, data):
    reader, writer = os.pipe()
    process = runner.popen([], stdin=reader, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    os.close(reader)
    # hexlist may end at a fault before the rest has come, and close its end of the pipe.
    try:
        for byte in data:
            os.write(writer, bytes([byte]))
    except BrokenPipeError:
        pass
    os.close(writer)
    out, err = process.communicate(timeout=TIME_LIMIT)
    err = runner.text("standard error", [], err)  # as ToolRunner.run takes it
    return process.returncode, out, err.decode("utf-8", "replace")


def check_command_line(runner, problems):
    def expect(what, got, status, out=None, err=None):
        if got[0] != status or (out is not None and got[1] != out) or \
                (err is not None and got[2] != err):
            problems.append("%s: got %r" % (what, got))

    status, out, err = runner.run(["--help"])
    out = out.replace(b"\r\n", b"\n")  # a text of the Windows program, not a listing
    if status != 0 or not out.startswith(b"Usage: hexlist [OPTION]... [FILE]...") or err:
        problems.append("--help: got %r" % ((status, out, err),))
    status, out, err = runner.run(["--version"])
    out = out.replace(b"\r\n", b"\n")
    if status != 0 or not re.match(rb"hexlist \(hexconv\) [0-9.]+\n$", out) or err:
        problems.append("--version: got %r" % ((status, out, err),))
    usage = "Usage: hexlist [OPTION]... [FILE]...\nTry 'hexlist --help' for more information.\n"
    expect("an unknown option", runner.run(["--nonsense"]), 2, b"",
           "hexlist: unrecognized option '--nonsense'\n" + usage)
    expect("--binary without its address", runner.run(["--binary"]), 2, b"",
           "hexlist: option '--binary' requires an argument\n" + usage)
    for bad in ("12345", "", "E00G", "0x0x10"):
        expect("--binary " + bad, runner.run(["--binary", bad]), 2, b"",
               "hexlist: invalid --binary '%s': give an address in hex, such as E000 or "
               "0xE000\n" % bad + usage)

    # Several files give one listing. An end record's 0000, which nearly every tool writes
    # without meaning a start, yields to a start that another file gives, before or after it;
    # two different starts are a fault that names both lines, and leave that file unlisted.
    a = runner.file("a.hex", crlf(ihex(0, 0x100, ABC), ihex(1, 0x100)))
    b = runner.file("b.s19", crlf(srec(1, 0x103, ABC)))
    c = runner.file("c.hex", crlf(ihex(0, 0x200, ABC), END))
    expect("several files", runner.run([a, b, c]), 0,
           listing(":0100", *data_lines(ABC * 2), ":0200", *data_lines(ABC), "$0100"), "")
    expect("a start after an end record's 0000", runner.run([c, a]), 0,
           listing(":0200", *data_lines(ABC), ":0100", *data_lines(ABC), "$0100"), "")
    expect("standard input among them",
           runner.run([b, "-", c], data=crlf(srec(1, 0x300, ABC), srec(9, 0x300))), 0,
           listing(":0103", *data_lines(ABC), ":0300", *data_lines(ABC), ":0200",
                   *data_lines(ABC), "$0300"), "")
    linear = runner.file("linear.hex", crlf(ihex(5, 0, b"\x00\x00\x00\x00"), END))
    expect("a start linear address of 0000 is meant", runner.run([a, linear]), 1,
           listing(":0100", *data_lines(ABC)),
           "linear.hex:1: error: the start address 0000 is not the 0100 that a.hex:2 gives\n")
    other = runner.file("other.s19", crlf(srec(1, 0x200, ABC), srec(9, 0x200)))
    expect("two starts", runner.run([a, other]), 1, listing(":0100", *data_lines(ABC)),
           "other.s19:2: error: the start address 0200 is not the 0100 that a.hex:2 gives\n")
    expect("the same start twice", runner.run([a, a]), 0,
           listing(":0100", *data_lines(ABC), ":0100", *data_lines(ABC), "$0100"), "")
    again = runner.file("again.hex", crlf(ihex(0, 0x100, ABC), ihex(1, 0x100)))
    expect("the same start in two files", runner.run([a, again]), 0,
           listing(":0100", *data_lines(ABC), ":0100", *data_lines(ABC), "$0100"), "")
    dashed = runner.file("-x.hex", crlf(END))
    expect("a file named after --", runner.run(["--", dashed]), 0, listing("$0000"), "")
    bad = runner.file("bad.hex", crlf(ihex(0, 0, ABC, checksum=0), END))
    expect("a fault in the second file", runner.run([a, bad, c]), 1,
           listing(":0100", *data_lines(ABC)), "bad.hex:1: error: wrong checksum: the record "
           "has 00, its bytes give 4E\n")
    # A file that cannot be read ends the run, after what came before it.
    os.makedirs(os.path.join(runner.work, "folder"), exist_ok=True)
    for what in ("missing.hex", "folder"):
        got = runner.run([a, what, c])
        expect(what, got, 2, listing(":0100", *data_lines(ABC)))
        if not got[2].startswith("hexlist: %s: " % what) or got[2].count("\n") != 1:
            problems.append("%s: got %r" % (what, got[2]))
    # A name that is not ASCII reaches the file system as the user typed it.
    name = runner.file("d\u00e9j\u00e0 \u00fc.hex", crlf(ihex(0, 0x30, ABC, checksum=0)))
    got = runner.run([name])
    if got[0] != 1 or got[2] != name + ":1: error: wrong checksum: the record has 00, its " \
                                       "bytes give 1E\n":
        problems.append("a file name that is not ASCII: got %r" % (got,))
    # Standard output that takes nothing.
    with open("/dev/full", "wb") as full:
        got = runner.run([a], stdout=full)
    if got[0] != 2 or not got[2].startswith("hexlist: standard output: "):
        problems.append("to /dev/full: got %r" % (got,))

    # An input that never ends, a device that cannot be read twice: a line of zero bytes is
    # NUL padding at once, and a binary runs past FFFF; neither gives any listing.
    with open("/dev/zero", "rb") as zero:
        expect("a line that never ends", runner.run([], stdin=zero), 1, b"",
               "<stdin>:1: error: the line is NUL padding, with no Ctrl-Z before it to end the "
               "file's text\n")
    with open("/dev/zero", "rb") as zero:
        expect("a binary that never ends", runner.run(["--binary", "0"], stdin=zero), 1, b"",
               "<stdin>: error: the file's byte 65537 would go to 10000" + PAST + "\n")

    # Standard input that is a regular file, opened past its start by the shell's reader
    # before: checked and listed from there, read twice.
    junk = b"not a record\r\n"
    path = runner.file("after.hex", junk + crlf(ihex(0, 0x30, ABC), END))
    with open(os.path.join(runner.work, path), "rb") as given:
        given.seek(len(junk))
        expect("standard input from a file, past its start", runner.run([], stdin=given), 0,
               listing(":0030", *data_lines(ABC), "$0000"), "")

    # A pipe is held in memory while it is checked, up to 64 MiB; past that it is refused,
    # with nothing of its listing.
    if not runner.wine:  # (the same code, and slow through Wine's pipes)
        record = crlf(ihex(0, 0, bytes(32)))
        huge = record * ((64 << 20) // len(record) + 1) + crlf(END)
        expect("a pipe of more than 64 MiB", runner.run([], data=huge), 2, b"",
               "hexlist: <stdin>: more than 64 MiB, the most that is held to check it before "
               "its listing goes out; give it by name\n")

    # Binaries: the first at the address given, each next one right after it.
    rom = runner.file("rom.bin", bytes(range(256)) * 32)
    tail = runner.file("tail.bin", b"\x01\x02")
    got = runner.run(["--binary", "E000", rom, runner.file("empty.bin", b"")])
    expect("an 8 KiB ROM at E000", got, 0, listing(":E000", *data_lines(bytes(range(256)) * 32)), "")
    got = runner.run(["--binary=e000", rom, tail])
    expect("a binary past FFFF", got, 1,
           listing(":E000", *data_lines(bytes(range(256)) * 32)),
           "tail.bin: error: the file's byte 1 would go to 10000" + PAST + "\n")
    expect("binaries in turn", runner.run(["--binary", "0", tail, tail]), 0,
           listing(*data_lines(b"\x01\x02" * 2)), "")
    expect("a binary from standard input", runner.run(["--binary", "FFFF"], data=b"\x0d\x0a"), 1,
           b"", "<stdin>: error: the file's byte 2 would go to 10000" + PAST +
           "\n")


def check_size_limit(runner, ihexconv, srecconv, lstcheck, problems):
    """A write past the file size limit (ulimit -f) said, never a death by SIGXFSZ: the
    tools as their pages say, the converters by their status 101, as theirs say."""
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (100, 100))

    big = listing(*["%02X" % (n & 0xFF) for n in range(3000)])
    rom = runner.file("limit.bin", bytes(3000))
    runs = [(runner.program, ["--binary", "0", rom], None, 2,
             "hexlist: standard output: File too large\n"),
            (runner.program, ["--help"], None, 2, "hexlist: standard output: File too large\n"),
            (lstcheck, ["--help"], None, 2, "lstcheck: standard output: File too large\n"),
            (ihexconv, [], big, 101, ""), (srecconv, [], big, 101, "")]
    for program, args, data, status, error in runs:
        out = os.path.join(runner.work, "limited.out")
        with open(out, "wb") as stdout:
            got = subprocess.run([program] + args, input=data, stdout=stdout,
                                 stderr=subprocess.PIPE, cwd=runner.work, preexec_fn=limited,
                                 timeout=60)
        # (A build that counts coverage cannot write its counts then, and says so after it.)
        if got.returncode != status or not got.stderr.decode().startswith(error) or \
                os.path.getsize(out) != 100:
            problems.append("%s %s under a file size limit: got %d, %r" %
                            (os.path.basename(program), args, got.returncode, got.stderr))


def converted(program, data):
    return subprocess.run([program], input=data, capture_output=True, check=True).stdout


def check_round_trip(runner, ihexconv, srecconv, lstcheck, problems, count):
    """Every listing comes back from both converters' output to the same records, in both
    formats, and lstcheck finds nothing in what hexlist writes from records that neither
    overlap nor run past FFFF."""
    rng = random.Random(25)
    listings = [make_listing(rng) for _ in range(count)]
    listings.append(crlf(b":FFE0", *[b"%02X" % i for i in range(33)], b"$FFFF"))
    for number, lst in enumerate(listings):
        hex_file, s19 = converted(ihexconv, lst), converted(srecconv, lst)
        back = {}
        for suffix, data in ((".hex", hex_file), (".s19", s19)):
            status, back[suffix], err = runner.run([runner.file("rt%d%s" % (number, suffix), data)])
            if status != 0 or err:
                problems.append("listing %d%s: hexlist gave %d: %s" % (number, suffix, status, err))
        if back[".hex"] != back[".s19"]:
            problems.append("listing %d: the two formats give two listings" % number)
        listed = back[".hex"]
        for program, direct in ((ihexconv, hex_file), (srecconv, s19)):
            if converted(program, listed) != direct:
                problems.append("listing %d: %s of hexlist's listing is not %s of the listing" %
                                (number, os.path.basename(program), os.path.basename(program)))
        described = Described(lst)
        if described.overlaps or described.wraps:
            continue
        path = os.path.join(runner.work, "rt%d.lst" % number)
        with open(path, "wb") as f:
            f.write(listed)
        found = subprocess.run([lstcheck, path], capture_output=True, text=True)
        if described.image and (found.returncode != 0 or found.stderr):
            problems.append("listing %d: lstcheck finds: %s" % (number, found.stderr))


# --- Files written by independent tools -----------------------------------------------------

def run_tool(args, data=None):
    result = subprocess.run(args, input=data, capture_output=True)
    if result.returncode != 0:
        raise RuntimeError("%s: %s" % (" ".join(args), result.stderr.decode().strip()))
    return result.stdout


def intelhex_image(path):
    from intelhex import IntelHex
    loaded = IntelHex(path)
    return {a: loaded[a] for a in loaded.addresses()}, loaded.start_addr


def start_of(start_addr):
    if not start_addr:
        return None
    if "EIP" in start_addr:
        return start_addr["EIP"]
    return start_addr["CS"] * 16 + start_addr["IP"]


def peer_readings(path, kind):
    """The image that srec_cat, objcopy and intelhex read from `path`, and the start address
    that srec_info finds."""
    readings = {}
    canonical = path + ".srec_cat.hex"
    run_tool(["srec_cat", path, kind, "-o", canonical, "-Intel", "-Address_Length", "4"])
    readings["srec_cat"] = intelhex_image(canonical)[0]
    copy = path + ".objcopy.hex"
    run_tool(["objcopy", "-I", "ihex" if kind == "-Intel" else "srec", "-O", "ihex", path, copy])
    readings["objcopy"] = intelhex_image(copy)[0]
    if kind == "-Intel":
        readings["intelhex"] = intelhex_image(path)[0]
    info = run_tool(["srec_info", path, kind])
    match = re.search(rb"Execution Start Address: ([0-9A-Fa-f]+)", info)
    return readings, int(match.group(1), 16) if match else None


def peer_files(work, rng, number):
    """Files written by srec_cat, objcopy and intelhex for one random image: a few runs of
    bytes at or below FFFF, and a start address."""
    from intelhex import IntelHex
    runs, image = [], {}
    for _ in range(rng.randrange(1, 4)):
        first = rng.randrange(0x10000 - 300)
        data = bytes(rng.randrange(256) for _ in range(rng.randrange(1, 300)))
        if any(first + i in image for i in range(len(data))):
            continue
        runs.append((first, data))
        image.update((first + i, byte) for i, byte in enumerate(data))
    start = rng.randrange(0x10000)
    base = os.path.join(work, "peer%d" % number)
    inputs = []
    for i, (first, data) in enumerate(runs):
        with open("%s.%d.bin" % (base, i), "wb") as f:
            f.write(data)
        inputs += ["%s.%d.bin" % (base, i), "-binary", "-offset", "0x%X" % first]
    files = []
    # srec_cat: Intel HEX with its type 04 record; S-records with the S0 header and the S5
    # count, with S1, S2 or S3 data, and no termination record without a start address.
    given = ["-execution-start-address=0x%X" % start] if number % 2 else []
    run_tool(["srec_cat"] + inputs + given + ["-o", base + ".srec_cat.hex", "-Intel"])
    files.append(("srec_cat Intel HEX", base + ".srec_cat.hex", "-Intel"))
    length = 2 + number % 3
    run_tool(["srec_cat"] + inputs + given +
             ["-o", base + ".srec_cat.s19", "-Motorola", "-Address_Length", str(length)])
    files.append(("srec_cat S%d" % (length - 1), base + ".srec_cat.s19", "-Motorola"))
    # objcopy: 16-byte records and a type 03 start record; and its S-records.
    run_tool(["objcopy", "-I", "ihex", "-O", "ihex", "--set-start", "0x%X" % start,
              base + ".srec_cat.hex", base + ".objcopy.hex"])
    files.append(("objcopy Intel HEX", base + ".objcopy.hex", "-Intel"))
    run_tool(["objcopy", "-I", "ihex", "-O", "srec", "--set-start", "0x%X" % start,
              base + ".srec_cat.hex", base + ".objcopy.s19"])
    files.append(("objcopy S-records", base + ".objcopy.s19", "-Motorola"))
    # intelhex, with a start address of type 05 or 03.
    written = IntelHex()
    for first, data in runs:
        written.frombytes(data, offset=first)
    written.start_addr = {"EIP": start} if number % 2 else {"CS": start >> 4, "IP": start & 15}
    written.write_hex_file(base + ".intelhex.hex")
    files.append(("intelhex", base + ".intelhex.hex", "-Intel"))
    return files, image


def check_peers(runner, problems, count):
    rng = random.Random(2025)
    for number in range(count):
        files, image = peer_files(runner.work, rng, number)
        for name, path, kind in files:
            status, out, err = runner.run([os.path.basename(path)])
            if status != 0:
                problems.append("%s file %d: hexlist gave %d: %s" % (name, number, status, err))
                continue
            listed = Described(out)
            readings, start = peer_readings(path, kind)
            for peer, read in readings.items():
                if listed.image != read:
                    problems.append("%s file %d: hexlist reads another image than %s" %
                                    (name, number, peer))
            if listed.image != image:
                problems.append("%s file %d: hexlist reads another image than was written" %
                                (name, number))
            # A file with no start address gives no start line, or one of 0000 from the
            # end record; srec_info reads 0000 as none.
            if (listed.start or None) != (start or None):
                problems.append("%s file %d: hexlist reads the start address %04X, srec_info "
                                "%r" % (name, number, listed.start, start))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("hexlist")
    parser.add_argument("ihexconv")
    parser.add_argument("srecconv")
    parser.add_argument("lstcheck")
    parser.add_argument("--wine")
    parser.add_argument("--peers", action="store_true")
    args = parser.parse_args()
    problems = []
    with tempfile.TemporaryDirectory() as work:
        runner = ToolRunner(os.path.abspath(args.hexlist), args.wine, work)
        with wine_server(runner):
            check_table(runner, problems)
            check_command_line(runner, problems)
            if not args.wine:
                check_size_limit(runner, os.path.abspath(args.ihexconv),
                                 os.path.abspath(args.srecconv), os.path.abspath(args.lstcheck),
                                 problems)
            # Under Wine every start takes a while: fewer files there.
            check_round_trip(runner, os.path.abspath(args.ihexconv),
                             os.path.abspath(args.srecconv), os.path.abspath(args.lstcheck),
                             problems, 15 if args.wine else 150)
            if args.peers:
                check_peers(runner, problems, 4 if args.wine else 12)
    problems += runner.bare_lf
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("hexlist %s: %d hex files in the table, the command line, the round trip%s: all as "
          "expected" % (args.hexlist, len(TABLE), " and the peers' files" if args.peers else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
