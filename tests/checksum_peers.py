#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The catalogue's values against independent computations: Python's zlib.crc32 and
binascii.crc32 for crc32, its binascii.crc_hqx for crc16-xmodem (from 0000) and
crc16-ibm-3740 (from FFFF), and srec_cat's checksum filters where their definitions are ours:
-checksum-positive (sum8, sum16, sum32; with a width of 2 the word sums, whose byte order
its endianness sets), -checksum-negative (the byte that balances sum8 to 00),
-crc16-big-endian -xmodem (crc16-xmodem), -crc32-little-endian (crc32) and -fletcher16
(fletcher16, whose big-endian form puts the first sum first, where we put the second, and
whose sums modulo 255 are kept 01 to FF, not 00 to FE: its FF is our 00).

Usage: checksum_peers.py CHECKSUM_VALUES [SREC_CAT]   (without SREC_CAT, Python's alone)
"""

import binascii
import os
import random
import subprocess
import sys
import tempfile
import zlib

# Each: our name, srec_cat's filter (ADDR is the address after the data), the bytes it
# writes, and how those bytes read as our value.
SREC_FILTERS = [
    ("sum8", "-checksum-positive-big-endian ADDR 1 1", 1, "big"),
    ("sum16", "-checksum-positive-big-endian ADDR 2 1", 2, "big"),
    ("sum32", "-checksum-positive-little-endian ADDR 4 1", 4, "little"),
    ("wsum16-be", "-checksum-positive-big-endian ADDR 2 2", 2, "big"),
    ("wsum16-le", "-checksum-positive-little-endian ADDR 2 2", 2, "little"),
    ("balance:sum8:00", "-checksum-negative-big-endian ADDR 1 1", 1, "big"),
    ("crc16-xmodem", "-crc16-big-endian ADDR -xmodem", 2, "big"),
    ("crc32", "-crc32-little-endian ADDR", 4, "little"),
    ("fletcher16", "-fletcher16-big-endian ADDR", 2, "little"),
]


def samples(rng):
    """Random bytes of random lengths, even ones for the word sums, and the sums' edges."""
    data = [b"123456789", b"12345678", b"\x00", b"\xff" * 1000, b"\x00" * 64, b"\x80\x7f"]
    data += [bytes(rng.randrange(256) for _ in range(rng.randrange(1, 3000)))
             for _ in range(20)]
    return data


def ours(values, data, names):
    out = subprocess.run([values] + names, input=data, capture_output=True, check=True)
    return out.stdout.decode().split()


def srec(srec_cat, path, size, form, width):
    filter_args = form.replace("ADDR", str(size)).split()
    out = subprocess.run([srec_cat, path, "-binary"] + filter_args +
                         ["-crop", str(size), str(size + width), "-offset", str(-size),
                          "-o", "-", "-binary"], capture_output=True, check=True)
    return out.stdout


def main():
    values = sys.argv[1]
    srec_cat = sys.argv[2] if len(sys.argv) > 2 else None
    rng = random.Random(32)
    problems = []
    compared = 0
    with tempfile.TemporaryDirectory() as work:
        for number, data in enumerate(samples(rng)):
            path = os.path.join(work, "data%d.bin" % number)
            with open(path, "wb") as f:
                f.write(data)
            names = ["crc32", "crc16-ibm-3740", "crc16-xmodem"]
            if srec_cat:
                names += [name for name, _, _, _ in SREC_FILTERS if name not in names]
            got = dict(zip(names, ours(values, data, names)))
            expected = {"crc32": ["%08X" % zlib.crc32(data), "%08X" % binascii.crc32(data)],
                        "crc16-ibm-3740": ["%04X" % binascii.crc_hqx(data, 0xFFFF)],
                        "crc16-xmodem": ["%04X" % binascii.crc_hqx(data, 0)]}
            if srec_cat:
                for name, form, width, order in SREC_FILTERS:
                    if name.startswith("wsum") and len(data) % 2:
                        expected[name] = ["odd"]  # srec_cat sums the last byte alone
                        continue
                    peer = srec(srec_cat, path, len(data), form, width)
                    if name == "fletcher16":
                        peer = bytes(0 if b == 0xFF else b for b in peer)
                    value = int.from_bytes(peer, order)
                    expected.setdefault(name, []).append("%0*X" % (2 * width, value))
            for name, wanted in expected.items():
                for value in wanted:
                    compared += 1
                    if got[name] != value:
                        problems.append("%s over %d bytes: %s, the peer's %s"
                                        % (name, len(data), got[name], value))
    for p in problems[:40]:
        print("FAIL:", p)
    if problems:
        return 1
    print("%d values compared with zlib, binascii%s: all agree"
          % (compared, " and srec_cat" if srec_cat else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main())
