#!/usr/bin/python3
"""Reads what ihexconv and srecconv write back with loaders that we did not write.

A seeded generator makes listings of many shapes. For each listing, both outputs must be
accepted by srec_cat, objcopy and (for Intel HEX) Python's intelhex, with their checksum
checks on; the image that each one reads back must be the image that the listing describes,
and the start address must be the listing's last start line. A single run of bytes from a
32-byte boundary must come out byte for byte as srec_cat writes the same image.

The image and the start address come from a small interpreter of the listing rules below,
written apart from the programs: lines end with CR LF or a lone CR, SUB ends the input, only
255 bytes of a line count, and the first byte decides what a line is.

Usage: peer_readback.py IHEXCONV SRECCONV [--seed N] [--count N]
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

try:
    from intelhex import IntelHex
except ImportError:
    sys.exit("FAIL: Python's intelhex is missing (Debian package python3-intelhex)")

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


# --- Reading back ---------------------------------------------------------------------------

def run(args, data=None):
    result = subprocess.run(args, input=data, capture_output=True)
    return result.returncode, result.stdout, result.stderr


def parse_intel(text):
    """The image of an Intel HEX file that a peer wrote (types 00, 01, 02, 04 and 05)."""
    image, base = {}, 0
    for line in text.decode().splitlines():
        if not line.startswith(":"):
            continue
        raw = bytes.fromhex(line[1:])
        count, address, kind = raw[0], raw[1] << 8 | raw[2], raw[3]
        if kind == 0:
            for i, byte in enumerate(raw[4:4 + count]):
                image[base + address + i] = byte
        elif kind == 2:
            base = (raw[4] << 8 | raw[5]) << 4
        elif kind == 4:
            base = (raw[4] << 8 | raw[5]) << 16
    return image


def end_record(kind, start):
    high, low = start >> 8, start & 0xFF
    if kind == "-Intel":
        return b":00%04X01%02X\r\n" % (start, -(high + low + 1) & 0xFF)
    return b"S903%04X%02X\r\n" % (start, ~(3 + high + low) & 0xFF)


def srec_info_start(path, kind):
    status, out, err = run(["srec_info", path, kind])
    if status != 0:
        return "srec_info failed: " + err.decode()
    match = re.search(rb"Execution Start Address: ([0-9A-Fa-f]+)", out)
    return int(match.group(1), 16) if match else 0  # 0000 reads as no start address


def check_listing(number, listing, programs, work):
    """The problems found for one listing, as text lines."""
    problems = []
    described = Described(listing)
    base = os.path.join(work, "listing%d" % number)
    with open(base + ".lst", "wb") as f:
        f.write(listing)
    for name, program, kind, suffix in programs:
        status, output, _ = run([program], listing)
        if status != 0:
            problems.append("%s exited with %d" % (name, status))
            continue
        path = base + suffix
        with open(path, "wb") as f:
            f.write(output)
        if described.wraps:
            continue  # loaders differ on a record past FFFF; a golden test keeps that line
        if not described.image:
            # srec_cat and objcopy refuse a file with no data record ("file contains no
            # data", "no sections"): the output must be the end record alone.
            if output != end_record(kind, described.start):
                problems.append("%s wrote more than the end record for no data" % name)
            continue
        problems += read_back(name, path, kind, described)
        if described.single_aligned_run():
            problems += compare_with_srec_cat(name, output, kind, described, base)
    return ["listing %d: %s" % (number, p) for p in problems]


def read_back(name, path, kind, described):
    problems = []
    # srec_cat: later records win only with -multiple; it refuses overlaps otherwise.
    options = ["-multiple"] if described.overlaps else []
    status, out, err = run(["srec_cat", path, kind] + options +
                           ["-o", "-", "-Intel", "-Address_Length", "4"])
    if status != 0:
        problems.append("srec_cat refused %s's output: %s" % (name, err.decode().strip()))
    elif parse_intel(out) != described.image:
        problems.append("srec_cat read back another image from %s" % name)

    objcopy_in = "ihex" if kind == "-Intel" else "srec"
    # objcopy keeps overlapping records as sections of their own and writes them in an order
    # of its own, so it only says which bytes win where nothing overlaps.
    copy = path + ".objcopy.hex"
    status, _, err = run(["objcopy", "-I", objcopy_in, "-O", "ihex", path, copy])
    if status != 0:
        problems.append("objcopy refused %s's output: %s" % (name, err.decode().strip()))
    elif not described.overlaps and parse_intel(open(copy, "rb").read()) != described.image:
        problems.append("objcopy read back another image from %s" % name)

    start = srec_info_start(path, kind)
    if start != described.start:
        problems.append("srec_info reads the start address of %s as %r, not %04X" %
                        (name, start, described.start))

    if kind == "-Intel" and not described.overlaps:  # intelhex refuses any overlap
        try:
            loaded = IntelHex(path)
            image = {a: loaded[a] for a in loaded.addresses()}
            if image != described.image:
                problems.append("intelhex read back another image from %s" % name)
            # It reads no start address from an end record (type 01); only types 03 and 05
            # carry one for it, and those are never written.
            if loaded.start_addr is not None:
                problems.append("intelhex found a start address: %r" % loaded.start_addr)
        except Exception as error:  # a checksum, a record or a file it cannot read
            problems.append("intelhex refused %s's output: %s" % (name, error))
    return problems


def compare_with_srec_cat(name, output, kind, described, base):
    first = described.addresses[0]
    image = bytes(described.image[a] for a in described.addresses)
    with open(base + ".bin", "wb") as f:
        f.write(image)
    args = ["srec_cat", base + ".bin", "-binary", "-offset", "0x%X" % first,
            "-execution-start-address=0x%X" % described.start,
            "-o", "-", kind, "-Output_Block_Size", "32", "-Address_Length", "2", "-CRLF"]
    if kind == "-Motorola":
        args += ["-disable=header", "-disable=data-count"]
    status, expected, err = run(args)
    if status != 0:
        return ["srec_cat could not write the image: " + err.decode().strip()]
    if output != expected:
        return ["%s differs from srec_cat's output for the same image" % name]
    return []


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("ihexconv")
    parser.add_argument("srecconv")
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--count", type=int, default=300)
    args = parser.parse_args()
    programs = [("ihexconv", args.ihexconv, "-Intel", ".hex"),
                ("srecconv", args.srecconv, "-Motorola", ".s19")]
    rng = random.Random(args.seed)
    listings = [make_listing(rng) for _ in range(args.count)]
    with tempfile.TemporaryDirectory() as work:
        with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
            found = pool.map(lambda item: check_listing(item[0], item[1], programs, work),
                             enumerate(listings))
            problems = [p for listing in found for p in listing]
        single = sum(Described(l).single_aligned_run() for l in listings)
        wraps = sum(Described(l).wraps for l in listings)
        overlaps = sum(Described(l).overlaps for l in listings)
        if problems:
            for p in problems[:40]:
                print("FAIL:", p)
            print("%d problems in %d listings (seed %d); replay with --seed %d" %
                  (len(problems), args.count, args.seed, args.seed))
            # Keep the listings that failed for a look.
            keep = tempfile.mkdtemp(prefix="peer-readback-")
            for p in problems:
                number = int(p.split()[1].rstrip(":"))
                with open(os.path.join(keep, "listing%d.lst" % number), "wb") as f:
                    f.write(listings[number])
            print("failed listings kept in", keep)
            return 1
    print("%d listings read back by srec_cat, objcopy, srec_info and intelhex: "
          "%d compared byte for byte with srec_cat, %d with overlaps, %d past FFFF left out"
          % (args.count, single, overlaps, wraps))
    return 0


if __name__ == "__main__":
    sys.exit(main())
