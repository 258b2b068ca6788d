#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs hexcmp as a user would: random pairs of binaries against cmp -l (every address that
it lists, and no other, for --list, and the same exit status); random sparse images written
as Intel HEX and S-records with 16- and 32-bit addresses, with bytes changed and bytes absent
on either side, against srec_cmp for "same or not", with --fill and --range too; three and five
reads of one image, with a majority and with ties, against a plain model; and every error and
exit status.

The same tests run the Windows program under Wine, given the loader.

Usage: hexcmp_test.py HEXCMP [--wine WINE] [--peers]
  --peers: cmp and srec_cmp are there to compare with.
"""

import argparse
import os
import random
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tool_runner import ToolRunner, wine_server  # noqa: E402


# --- Hex files, encoded here apart from the programs ----------------------------------------

def runs_of(image):
    """The runs of consecutive addresses of a {address: byte} image, as (first, bytes)."""
    runs = []
    for address in sorted(image):
        if runs and runs[-1][0] + len(runs[-1][1]) == address:
            runs[-1][1].append(image[address])
        else:
            runs.append((address, bytearray([image[address]])))
    return runs


def ihex_line(kind, address, data=b""):
    raw = bytes([len(data), (address >> 8) & 0xFF, address & 0xFF, kind]) + bytes(data)
    return ":%s%02X\r\n" % (raw.hex().upper(), -sum(raw) & 0xFF)


def intel_hex(image, chunk=16):
    """Intel HEX of the image: 04 records wherever the upper 16 bits change."""
    out, upper = [], 0
    for first, data in runs_of(image):
        for at in range(0, len(data), chunk):
            address = first + at
            piece = data[at:at + chunk]
            # A record stays within its 64 KiB, as loaders expect.
            while piece:
                if address >> 16 != upper:
                    upper = address >> 16
                    out.append(ihex_line(4, 0, bytes([upper >> 8, upper & 0xFF])))
                room = 0x10000 - (address & 0xFFFF)
                out.append(ihex_line(0, address & 0xFFFF, piece[:room]))
                address += len(piece[:room])
                piece = piece[room:]
    out.append(ihex_line(1, 0))
    return "".join(out).encode()


def s_records(image, chunk=16):
    """S1 records while every address fits 16 bits, S3 otherwise."""
    wide = any(a > 0xFFFF for a in image)
    kind, size, end = (3, 4, 7) if wide else (1, 2, 9)
    out = []
    for first, data in runs_of(image):
        for at in range(0, len(data), chunk):
            piece = bytes(data[at:at + chunk])
            raw = bytes([size + len(piece) + 1]) + (first + at).to_bytes(size, "big") + piece
            out.append("S%d%s%02X\r\n" % (kind, raw.hex().upper(), ~sum(raw) & 0xFF))
    raw = bytes([size + 1]) + bytes(size)
    out.append("S%d%s%02X\r\n" % (end, raw.hex().upper(), ~sum(raw) & 0xFF))
    return "".join(out).encode()


# --- The model ------------------------------------------------------------------------------

def model_list(images, fill=None, window=None):
    """The lines of --list: each address where the files do not all agree."""
    addresses = sorted(set().union(*images))
    if window:
        addresses = [a for a in addresses if window[0] <= a <= window[1]]
    digits = 8 if any(a > 0xFFFF for image in images for a in image) or (
        window and window[1] > 0xFFFF) else 4
    lines = []
    for a in addresses:
        values = [image.get(a, fill) for image in images]
        if None not in values and len(set(values)) == 1:
            continue
        shown = " ".join("--" if v is None else "%02X" % v for v in values)
        if len(images) > 2:
            counts = {}
            for v in values:
                if v is not None:
                    counts[v] = counts.get(v, 0) + 1
            most = max(counts.values())
            best = [v for v in counts if counts[v] == most]
            shown += " majority " + ("tie" if len(best) > 1 else "%02X" % best[0])
        lines.append("%0*X %s" % (digits, a, shown))
    return lines


def random_image(rng, wide):
    image = {}
    base = rng.choice([0x1FFF0, 0x7FFF8, 0x12345678]) if wide else rng.choice([0, 0xE000, 0xFF00])
    for _ in range(rng.randint(1, 5)):
        first = base + rng.randint(0, 0x180)
        for i in range(rng.randint(1, 70)):
            if first + i <= 0xFFFF or wide:
                image[first + i] = rng.randint(0, 255)
    if not image:
        image[base] = rng.randint(0, 255)
    return image


def changed(rng, image):
    """A copy with a bit flipped, a byte dropped or a byte added, or the same."""
    other = dict(image)
    how = rng.choice(["same", "flip", "drop", "add"])
    address = rng.choice(sorted(other))
    if how == "flip":
        other[address] ^= 1 << rng.randint(0, 7)
    elif how == "drop" and len(other) > 1:
        del other[address]
    elif how == "add":
        other[max(other) + rng.randint(1, 3)] = rng.randint(0, 255)
    return other


# --- The checks -----------------------------------------------------------------------------

def check_against_cmp(runner, problems, count, rng):
    """--list of two binaries lists just the bytes that cmp -l lists, and the bytes past the
    shorter one's end as absent."""
    for n in range(count):
        size = rng.choice([1, 100, 4096, 70000])
        a = bytes(rng.randint(0, 255) for _ in range(size))
        b = bytearray(a)
        for _ in range(rng.randint(0, 20)):
            b[rng.randrange(size)] = rng.randint(0, 255)
        b = bytes(b[:size - rng.randint(0, 3)]) if rng.random() < 0.3 else bytes(b)
        if rng.random() < 0.2:
            b += b"\x55\xAA"
        runner.file("a.bin", a)
        runner.file("b.bin", b)
        cmp = subprocess.run(["cmp", "-l", "a.bin", "b.bin"], cwd=runner.work,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        expected = []
        for line in cmp.stdout.splitlines():
            offset, x, y = line.split()
            expected.append((int(offset) - 1, int(x, 8), int(y, 8)))
        shorter = min(len(a), len(b))
        for address in range(shorter, max(len(a), len(b))):
            expected.append((address, a[address] if address < len(a) else None,
                             b[address] if address < len(b) else None))
        status, out, err = runner.run(["--list", "--binary", "0", "a.bin", "b.bin"])
        got = []
        for line in out.decode().splitlines():
            address, x, y = line.split()
            got.append((int(address, 16), None if x == "--" else int(x, 16),
                        None if y == "--" else int(y, 16)))
        if got != expected or status != (1 if expected else 0) or err:
            problems.append("binaries %d (%d, %d bytes): --list gives %d lines, status %s, %r; "
                            "cmp -l and the ends give %d" % (n, len(a), len(b), len(got), status,
                                                             err, len(expected)))
        if cmp.returncode != status:
            problems.append("binaries %d: status %s, cmp's %d" % (n, status, cmp.returncode))


def check_against_srec_cmp(runner, problems, count, rng, peers):
    """Sparse images in both formats: the same bytes are the same whatever the format; what
    differs, including a byte absent on one side, is what the model says, and srec_cmp agrees
    on same or not, with and without --fill and --range."""
    for n in range(count):
        wide = n % 2 == 1
        a = random_image(rng, wide)
        b = changed(rng, a)
        runner.file("a.hex", intel_hex(a, rng.choice([8, 16, 32])))
        runner.file("b.s19", s_records(b, rng.choice([8, 16, 32])))
        runner.file("b.hex", intel_hex(b))
        low, high = min(min(a), min(b)), max(max(a), max(b))
        window = (rng.randint(low, high), high) if rng.random() < 0.5 else (low, high)
        cases = [([], None, None), (["--fill", "FF"], 0xFF, None),
                 (["--range", "%X-%X" % window], None, window)]
        for options, fill, rng_window in cases:
            for second in ["b.s19", "b.hex"]:
                status, out, err = runner.run(options + ["--list", "a.hex", second])
                expected = model_list([a, b], fill, rng_window)
                if status != (1 if expected else 0) or out.decode().splitlines() != expected:
                    problems.append("images %d, %s %s: status %s, %r, %r; the model gives %r"
                                    % (n, options, second, status, err, out.decode()[:100],
                                       expected[:3]))
                if not peers:
                    continue
                first = ["a.hex", "-intel"]
                other = [second, "-motorola" if second.endswith(".s19") else "-intel"]
                if fill is not None:
                    span = ["-fill", "0xFF", str(low), str(high + 1)]
                    first, other = first + span, other + span
                if rng_window:
                    crop = ["-crop", str(rng_window[0]), str(rng_window[1] + 1)]
                    first, other = first + crop, other + crop
                peer = subprocess.run(["srec_cmp"] + first + other, cwd=runner.work,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                if (peer.returncode == 0) != (status == 0):
                    problems.append("images %d, %s %s: status %s, srec_cmp's %d"
                                    % (n, options, second, status, peer.returncode))


def check_many(runner, problems, count, rng):
    """Three and five reads of one image, with weak bits, bytes absent, majorities and ties."""
    for n in range(count):
        files = 3 if n % 2 == 0 else 5
        base = {0xF000 + i: rng.randint(0, 255) for i in range(rng.choice([16, 300]))}
        reads = []
        for _ in range(files):
            read = dict(base)
            for _ in range(rng.randint(0, 3)):
                address = rng.choice(sorted(read))
                read[address] ^= 1 << rng.randint(0, 7)
            if rng.random() < 0.2:
                del read[max(read)]
            reads.append(read)
        # A tie now and then: two files against two at one address.
        if files == 5 and rng.random() < 0.5:
            address = min(base)
            for i, value in enumerate([1, 1, 2, 2]):
                reads[i][address] = value
            reads[4].pop(address, None)
        names = []
        for i, read in enumerate(reads):
            names.append(runner.file("read%d.hex" % i, intel_hex(read)))
        expected = model_list(reads)
        status, out, err = runner.run(["--list"] + names)
        if status != (1 if expected else 0) or out.decode().splitlines() != expected or err:
            problems.append("%d reads %d: status %s, %r, %r; the model gives %r"
                            % (files, n, status, err, out.decode()[:200], expected[:3]))
        status, out, err = runner.run(names)
        last = out.decode().splitlines()[-1] if out else ""
        ties = sum(1 for line in expected if line.endswith("tie"))
        if not last.endswith(", %d unstable in" % len(expected)) and \
                ("%d unstable" % len(expected)) not in last or \
                not last.endswith("%d with no majority" % ties):
            problems.append("%d reads %d: summary %r; the model gives %d unstable, %d ties"
                            % (files, n, last, len(expected), ties))


def check_errors(runner, problems):
    """Every error its status and its line; the statuses of same and not."""
    good = intel_hex({0xE000: 0x3E, 0xE001: 0x00})
    runner.file("good.hex", good)
    runner.file("same.s19", s_records({0xE000: 0x3E, 0xE001: 0x00}))
    runner.file("other.s19", s_records({0xE000: 0x3E, 0xE001: 0x01}))
    runner.file("bad.hex", good.replace(b"3E00", b"3E01"))
    runner.file("cut.hex", good[:good.rindex(b":")])
    runner.file("big.bin", bytes(64 << 20) + b"\x00")
    runner.file("tail.bin", b"abc")
    cases = [
        (["good.hex"], 0, ""),
        (["good.hex", "same.s19"], 0, ""),
        (["-s", "good.hex", "other.s19"], 1, ""),
        (["good.hex", "same.s19", "other.s19"], 1, ""),
        (["good.hex", "bad.hex"], 2, "bad.hex:1: error: wrong checksum"),
        (["cut.hex"], 2, "cut.hex:1: error: the file ends without an end record"),
        (["--binary", "0", "big.bin"], 2, "big.bin: error: the file holds more than 64 MiB"),
        (["--binary", "FFFFFFFE", "tail.bin"], 2, "tail.bin: error: the file's byte 3 would go"),
        (["missing.hex"], 2, "hexcmp: missing.hex: "),
        (["--sum", "md5", "good.hex"], 2, "hexcmp: invalid --sum 'md5': "),
        (["--range", "2-1", "good.hex"], 2, "hexcmp: invalid --range '2-1'"),
        (["--fill", "100", "good.hex"], 2, "hexcmp: invalid --fill '100'"),
        (["--binary", "123456789", "good.hex"], 2, "hexcmp: invalid --binary '123456789'"),
    ]
    for arguments, status, error in cases:
        got, out, err = runner.run(arguments)
        if got != status or not err.startswith(error) or (status == 2 and out):
            problems.append("%s: status %s, %r, not %d, %r" % (arguments, got, err, status, error))
    os.remove(os.path.join(runner.work, "big.bin"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("hexcmp")
    parser.add_argument("--wine")
    parser.add_argument("--peers", action="store_true")
    args = parser.parse_args()
    problems = []
    rng = random.Random(33)
    # Under Wine every start takes a while: fewer files there.
    count = 6 if args.wine else 40
    with tempfile.TemporaryDirectory() as work:
        runner = ToolRunner(os.path.abspath(args.hexcmp), args.wine, work)
        with wine_server(runner):
            check_errors(runner, problems)
            if args.peers:
                check_against_cmp(runner, problems, count, rng)
            check_against_srec_cmp(runner, problems, count, rng, args.peers)
            check_many(runner, problems, count, rng)
    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("hexcmp %s: errors, %d binaries against cmp, %d hex files against %s, %d sets of "
          "reads: all as expected" % (args.hexcmp, count if args.peers else 0, count,
                                      "srec_cmp" if args.peers else "the model", count))
    return 0


if __name__ == "__main__":
    sys.exit(main())
