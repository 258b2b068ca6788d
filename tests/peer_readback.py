#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Reads what the converters write back with loaders that we did not write.

A seeded generator makes listings of many shapes. For each listing, every output must be
accepted by srec_cat, objcopy and (for Intel HEX) Python's intelhex, with their checksum
checks on; the image that each one reads back must be the image that the listing describes,
and the start address must be the listing's last start line. A single run of bytes from a
32-byte boundary must come out byte for byte as srec_cat writes the same image.

The image and the start address come from listings.py, a small interpreter of the listing
rules written apart from the programs.

Usage: peer_readback.py BUILD [--seed N] [--count N]
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

try:
    from intelhex import IntelHex
except ImportError:
    sys.exit("FAIL: Python's intelhex is missing (Debian package python3-intelhex)")

from listings import CONVERTERS, Described, make_listing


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

    objcopy_in = next(name for _, _, srecord, name in CONVERTERS if srecord == kind)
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
    parser.add_argument("build", help="the folder of the converters")
    parser.add_argument("--seed", type=int, default=20261222)
    parser.add_argument("--count", type=int, default=300)
    args = parser.parse_args()
    programs = [(name, os.path.join(args.build, name), kind, suffix)
                for name, suffix, kind, _ in CONVERTERS]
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
