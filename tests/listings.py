# SPDX-License-Identifier: MIT
"""Listings of many shapes, and what a listing describes, for the tests that run the programs
against other tools.

What a listing describes comes from a small interpreter of the listing rules, written apart
from the programs: lines end with CR LF or a lone CR, SUB ends the input, only 255 bytes of a
line count, and the first byte decides what a line is.
"""

# Every converter, one for each output format: its name, the suffix of what it makes of
# examples/monitor.lst (examples/monitor SUFFIX), and the names of its format to srecord and
# to objcopy.
CONVERTERS = (("ihexconv", ".hex", "-Intel", "ihex"),
              ("srecconv", ".s19", "-Motorola", "srec"))

HEX_DIGITS = "0123456789ABCDEF"
CR, LF, SUB = 0x0D, 0x0A, 0x1A


# --- What a listing describes ---------------------------------------------------------------

def listing_lines(data):
    """The lines of a listing, each cut to 255 bytes, up to the end of the input."""
    end = data.find(bytes([SUB]))
    if end >= 0:
        data = data[:end]
    lines = []
    pos = 0
    while pos < len(data):
        cr = data.find(bytes([CR]), pos)
        if cr < 0:
            lines.append(data[pos:][:255])
            break
        lines.append(data[pos:cr][:255])
        pos = cr + 1
        if pos < len(data) and data[pos] == LF:
            pos += 1
    return lines


def hex_value(text):
    value = 0
    for byte in text:
        digit = HEX_DIGITS.find(chr(byte).upper()) if byte < 0x80 else -1
        if digit >= 0:
            value = (value * 16 + digit) % 65536
    return value


class Described:
    """The memory image that a listing describes, in load order, and its start address."""

    def __init__(self, data):
        self.image = {}  # address -> byte; a later byte for an address wins
        self.start = 0
        self.overlaps = False  # some address is loaded twice
        self.wraps = False  # the address runs on from FFFF to 0000
        self.addresses = []  # of every data byte, in order
        address = 0
        for line in listing_lines(data):
            if not line:
                continue
            first = chr(line[0])
            if first == ":":
                address = hex_value(line[1:])
            elif first == "$":
                self.start = hex_value(line[1:])
            elif first in "0123456789ABCDEFabcdef":
                if address in self.image:
                    self.overlaps = True
                self.image[address] = hex_value(line) & 0xFF
                self.addresses.append(address)
                if address == 0xFFFF:
                    self.wraps = True
                address = (address + 1) % 65536

    def single_aligned_run(self):
        """True when the data bytes are one run of consecutive addresses from a 32-byte
        boundary, so that records of 32 bytes from its start are exactly the output."""
        a = self.addresses
        return (bool(a) and a[0] % 32 == 0 and not self.wraps and
                all(a[i + 1] == a[i] + 1 for i in range(len(a) - 1)))


# --- Listings of many shapes ----------------------------------------------------------------

def data_line(rng, value):
    form = rng.random()
    if form < 0.70:
        return "%02X" % value
    if form < 0.85:
        return "%02x" % value
    if form < 0.92:
        return "10%02X" % value  # digits further left are shifted out
    return "%X" % value  # one digit for a value below 10


def ignored_line(rng):
    return rng.choice([
        b"; a comment", b"  12", b"\t3E", b"", b"G0", b"zz top", b"-1", b"\x80\x81",
        b"; Data: 3E 01", b"?",
    ])


def make_listing(rng):
    """One listing, with its shape picked at random."""
    line_end = rng.choice([b"\r\n", b"\r\n", b"\r", None])  # None: mixed
    shape = rng.random()
    lines = []
    address = rng.choice([0, 0x20 * rng.randrange(2048), rng.randrange(65536),
                          0xFF00 + rng.randrange(0x100)])
    if shape < 0.30:
        # One run from a 32-byte boundary: compared byte for byte with srec_cat.
        address = 0x20 * rng.randrange(1024)
        lines.append(b":%04X" % address)
        for _ in range(rng.randrange(0, 300)):
            if rng.random() < 0.05:
                lines.append(ignored_line(rng))
            if rng.random() < 0.02:
                lines.append(b"$%04X" % rng.randrange(65536))
            lines.append(data_line(rng, rng.randrange(256)).encode())
    else:
        for _ in range(rng.randrange(1, 12)):
            kind = rng.random()
            if kind < 0.25:
                address = rng.choice([rng.randrange(65536), 0x20 * rng.randrange(2048),
                                      address, 0xFFE0, 0])
                lines.append(rng.choice([b":%04X", b":%04x", b":0x%X", b":1%04X"]) % address)
            elif kind < 0.35:
                start = rng.randrange(65536)
                lines.append(rng.choice([b"$%04X" % start, b"$%x" % start, b"$"]))
            elif kind < 0.45:
                lines.append(ignored_line(rng))
            elif kind < 0.48:
                lines.append(b"1" * rng.randrange(250, 400))  # cut at 255 bytes
            else:
                for _ in range(rng.randrange(1, 100)):
                    lines.append(data_line(rng, rng.randrange(256)).encode())
    text = b""
    for line in lines:
        text += line + (line_end or rng.choice([b"\r\n", b"\r"]))
    if rng.random() < 0.15:
        cut = rng.randrange(len(text) + 1)
        text = text[:cut] + b"\x1a" + text[cut:] + b"12\r\n"  # nothing after SUB counts
    if rng.random() < 0.1 and text.endswith(b"\n"):
        text = text[:-2]  # the last line without its line end
    return text


