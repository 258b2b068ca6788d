#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs programs built for another CPU under qemu-user and holds them to the native build:
the same output bytes and the same exit status, listing for listing.

Each listing goes in twice: from a file with the output to a file, and through a pipe fed
in small pieces. The cross-built program gets each piece only once qemu's log of its system
calls shows that it has read the one before, so each of its reads returns one piece (or 128
bytes of a longer one) and its reads end at every point of a line; the log must also show
that every read asks for 128 bytes and that the output leaves in 128-byte pieces. The
listings are the example, a few hundred generated ones, long runs of plain data lines (the
shape that a whole-block reader takes at once) with the odd line that breaks a run, and one
listing that covers every address. Then the example goes to a terminal, where each piece
that the writer writes is passed on at once, and a few failures follow: standard input
closed or a directory, output to a full device, to a file that reaches its size limit, and
to no descriptor at all.

A big-endian CPU (s390x) is the one where a reader or writer that takes bytes as words in
the machine's order goes wrong; a qemu that cannot run the programs gives no output, and
that fails too.

Usage: cross_cpu_test.py NATIVE_BUILD CROSS_BUILD QEMU [--count N] [--seed N]
  QEMU is the qemu-user command for the cross-built programs, e.g. qemu-s390x.
"""

import argparse
import concurrent.futures
import contextlib
import os
import pty
import random
import re
import resource
import shlex
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import tty

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listings import CONVERTERS, make_listing  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")
PROGRAMS = tuple((name, suffix) for name, suffix, _, _ in CONVERTERS)


# --- Listings -------------------------------------------------------------------------------

def run_breaker(rng):
    """A line that stops a run of plain data lines, or only looks as if it might."""
    return rng.choice([
        b"%02x" % rng.randrange(256),  # lower case: the same byte
        b"%X" % rng.randrange(16),  # one digit
        b"%03X" % rng.randrange(4096),  # three digits: the low two count
        b":%04X" % rng.randrange(65536),  # a new origin inside the run
        b"$%04X" % rng.randrange(65536),
        b"; comment", b"", b" 12",
        # A digit next to a byte just outside the digit ranges.
        rng.choice(b"/:@G`g").to_bytes(1, "big") + b"1",
        b"1" + rng.choice(b"/:@G`g\x00\x80\xff").to_bytes(1, "big"),
    ])


def make_data_run(rng):
    """Hundreds of HH CR LF lines from an origin anywhere, so that 128-byte blocks of them
    start at every offset, records fill up inside a block, and a few odd lines interrupt."""
    text = b"; " + b"x" * rng.randrange(128) + b"\r\n"  # moves where the run starts in a block
    text += b":%04X\r\n" % rng.choice([rng.randrange(65536), 0xFFF0, 0x20 * rng.randrange(2048)])
    odd = rng.choice([0.0, 0.002, 0.01, 0.05])
    for _ in range(rng.randrange(64, 1500)):
        line = b"%02X" % rng.randrange(256)
        if rng.random() < odd:
            line = run_breaker(rng)
        end = b"\r" if rng.random() < odd else b"\r\n"
        text += line + end
    if rng.random() < 0.2:
        cut = rng.randrange(len(text))
        text = text[:cut] + b"\x1a" + text[cut:]  # the input ends here
    return text


def make_listings(rng, count):
    """(name, listing, through a pipe as well); the first is the example."""
    listings = [("the example", open(os.path.join(EXAMPLES, "monitor.lst"), "rb").read(), True)]
    for text in (b"", b"\x1a", b"12\n34\n:0100\n56\n", b"1" * 300 + b"2\r\n$beef\r"):
        listings.append(("listing %r" % text[:20], text, True))
    for number in range(count):
        listings.append(("generated listing %d" % number, make_listing(rng), True))
    for number in range(count // 8):
        listings.append(("data run %d" % number, make_data_run(rng), True))
    every_address = b":0000\r\n$1234\r\n" + b"".join(
        b"%02X\r\n" % ((address * 7 + (address >> 8)) & 0xFF) for address in range(65536 + 40))
    listings.append(("every address and on past FFFF", every_address, False))
    return listings


# --- Running --------------------------------------------------------------------------------

def piece_sizes(rng):
    while True:
        yield rng.choice([1, 2, 3, 5, 8, 13, 31, 64, 127, 128, 129, 200])


def feed_in_pieces(pipe, data, rng):
    """Writes the listing in pieces of a few bytes, pausing now and then so that the reader
    catches up and its read returns what has come so far."""
    try:
        position = 0
        for size in piece_sizes(rng):
            if position >= len(data):
                break
            os.write(pipe.fileno(), data[position:position + size])
            position += size
            if rng.random() < 0.3:
                time.sleep(rng.choice([0.0002, 0.0005, 0.002]))
    except BrokenPipeError:
        pass  # the program ended early; its output and status tell how
    finally:
        pipe.close()


SYSCALL = re.compile(rb"^\d+ (read|write)\(([01]),0x[0-9a-f]+,(\d+)\) = (-?\d+)$")


def feed_in_step(child, data, rng):
    """Writes the next piece only when qemu's log of system calls shows that the program has
    read all before it, so every read returns exactly one piece, or 128 bytes of a longer one.
    Returns the reads and the writes from the log, as (asked, got) pairs."""
    calls = {b"read": [], b"write": []}
    fed = taken = 0
    ended = False
    for size in piece_sizes(rng):
        if fed >= len(data) or ended:
            break
        try:
            os.write(child.stdin.fileno(), data[fed:fed + size])
        except BrokenPipeError:
            break  # the program stopped reading at a SUB, or could not start
        fed += size
        while taken < min(fed, len(data)):
            line = child.stderr.readline()
            if not line:
                ended = True  # the program ended without reading the rest
                break
            call = SYSCALL.match(line.rstrip(b"\n"))
            if call:
                calls[call[1]].append((int(call[3]), int(call[4])))
                taken += int(call[4]) if call[1] == b"read" else 0
    child.stdin.close()
    for line in child.stderr:
        call = SYSCALL.match(line.rstrip(b"\n"))
        if call:
            calls[call[1]].append((int(call[3]), int(call[4])))
    return calls[b"read"], calls[b"write"]


def expected_reads(data, seed):
    """The reads that feed_in_step makes the program see, up to the end of the input."""
    reads = []
    position = 0
    for size in piece_sizes(random.Random(seed)):
        if position >= len(data):
            break
        piece = len(data[position:position + size])
        position += size
        reads += [(128, 128)] * (piece // 128) + ([(128, piece % 128)] if piece % 128 else [])
    return reads + [(128, 0)]


# A program that hangs is killed after this many seconds, and its status shows it.
TIME_LIMIT = 60


@contextlib.contextmanager
def time_limit(child):
    timer = threading.Timer(TIME_LIMIT, child.kill)
    timer.start()
    try:
        yield
    finally:
        timer.cancel()


class Runner:
    def __init__(self, native, cross, qemu, scratch):
        self.native, self.cross, self.qemu, self.scratch = native, cross, qemu, scratch

    def command(self, build, program):
        if build == "native":
            return [os.path.join(self.native, program)]
        return self.qemu + [os.path.join(self.cross, program)]

    def through_files(self, build, program, listing, tag):
        source = os.path.join(self.scratch, "%s.lst" % tag)
        target = os.path.join(self.scratch, "%s.%s.out" % (tag, build))
        with open(source, "wb") as out:
            out.write(listing)
        with open(source, "rb") as stdin, open(target, "wb") as stdout:
            status = subprocess.run(self.command(build, program), stdin=stdin, stdout=stdout,
                                    stderr=subprocess.DEVNULL, timeout=TIME_LIMIT).returncode
        with open(target, "rb") as result:
            output = result.read()
        os.remove(target)
        return status, output

    def through_pipes(self, build, program, listing, seed):
        """Status, output and, for the cross-built program, qemu's log of its reads and
        writes."""
        env = dict(os.environ, QEMU_STRACE="1") if build == "cross" else None
        child = subprocess.Popen(self.command(build, program), stdin=subprocess.PIPE,
                                 stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env)
        outputs = []
        reader = threading.Thread(target=lambda: outputs.append(child.stdout.read()))
        reader.start()
        calls = None
        with time_limit(child):
            if build == "cross":
                calls = feed_in_step(child, listing, random.Random(seed))
            else:
                feed_in_pieces(child.stdin, listing, random.Random(seed))
                child.stderr.read()
            reader.join()
            return child.wait(), outputs[0], calls

    def run_set_up(self, build, program, listing, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                   close=None, size_limit=None):
        """A run with a descriptor closed or a file size limit; called while no other thread
        runs, since it sets these up between fork and exec."""
        def set_up():
            if close is not None:
                os.close(close)
            if size_limit is not None:
                resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, size_limit))
        piped = stdin == subprocess.PIPE
        result = subprocess.run(self.command(build, program), input=listing if piped else None,
                                stdin=None if piped else stdin, stdout=stdout,
                                stderr=subprocess.DEVNULL, preexec_fn=set_up,
                                timeout=TIME_LIMIT)
        return result.returncode, result.stdout


def difference(got, wanted):
    """Where two (status, output) pairs part, in a line."""
    if got[0] != wanted[0]:
        return "status %d, native %d" % (got[0], wanted[0])
    a, b = got[1], wanted[1]
    at = next((i for i in range(min(len(a), len(b))) if a[i] != b[i]), min(len(a), len(b)))
    return "output parts from native at byte %d of %d/%d: %r, native %r" % (
        at, len(a), len(b), a[max(0, at - 20):at + 20], b[max(0, at - 20):at + 20])


# --- The checks -----------------------------------------------------------------------------

def compare_listing(runner, program, number, name, listing, piped, seed):
    problems = []
    tag = "%s-%d" % (program, number)
    wanted = runner.through_files("native", program, listing, tag + "n")
    got = runner.through_files("cross", program, listing, tag + "c")
    if got != wanted:
        problems.append("%s on %s, through files: %s" % (program, name, difference(got, wanted)))
    if piped:
        wanted = runner.through_pipes("native", program, listing, seed)[:2]
        status, output, calls = runner.through_pipes("cross", program, listing, seed)
        if (status, output) != wanted:
            problems.append("%s on %s, through pipes in pieces: %s" %
                            (program, name, difference((status, output), wanted)))
        problems += ["%s on %s, through pipes in pieces: %s" % (program, name, problem)
                     for problem in stream_pattern_problems(listing, seed, status, calls)]
    return problems


def compare_failures(runner, program, example):
    """The failures of reading and writing, where the report is in the output."""
    problems = []
    many_records = b"".join(b"%02X\r\n" % (value & 0xFF) for value in range(2000))
    directory = os.open("/", os.O_RDONLY)
    cases = [
        ("standard input closed", dict(stdin=None, close=0), example),
        ("standard input a directory", dict(stdin=directory), example),
        ("standard output closed", dict(stdout=subprocess.DEVNULL, close=1), example),
    ]
    for name, options, listing in cases:
        results = [runner.run_set_up(build, program, listing, **options)
                   for build in ("native", "cross")]
        if results[1] != results[0]:
            problems.append("%s, %s: %s" % (program, name, difference(results[1], results[0])))
    os.close(directory)

    # A full device takes nothing, not even the report: the status is all there is to see.
    statuses = []
    for build in ("native", "cross"):
        with open("/dev/full", "wb") as full:
            statuses.append(runner.run_set_up(build, program, example, stdout=full)[0])
    if statuses[1] != statuses[0] or statuses[0] == 0:
        problems.append("%s to /dev/full: status %d, native %d" %
                        (program, statuses[1], statuses[0]))

    # A file that reaches its size limit holds what was written before, cut at the limit.
    results = []
    for build in ("native", "cross"):
        path = os.path.join(runner.scratch, "limited.%s" % build)
        with open(path, "wb") as out:
            status = runner.run_set_up(build, program, many_records, stdout=out,
                                       size_limit=300)[0]
        results.append((status, open(path, "rb").read()))
    if results[1] != results[0] or results[0][0] == 0:
        problems.append("%s to a file at its size limit: %s" %
                        (program, difference(results[1], results[0])))
    return problems


def compare_terminal(runner, program, example):
    """To a terminal, a character device: each piece that the writer writes is passed on at
    once, so qemu's log shows more writes than lines; the bytes are those of a file."""
    results = []
    for build in ("native", "cross"):
        master, terminal = pty.openpty()
        tty.setraw(terminal)  # no translation of the line ends on the way
        child = subprocess.Popen(runner.command(build, program), stdin=subprocess.PIPE,
                                 stdout=terminal, stderr=subprocess.PIPE,
                                 env=dict(os.environ, QEMU_STRACE="1"))
        os.close(terminal)
        with time_limit(child):
            child.stdin.write(example)
            child.stdin.close()
            output = b""
            try:
                while chunk := os.read(master, 4096):
                    output += chunk
            except OSError:
                pass  # the terminal's last writer has gone
            os.close(master)
            log = child.stderr.read()
            results.append((child.wait(), output, log))
    (status, output, log), native = results[1], results[0][:2]
    problems = []
    if (status, output) != native:
        problems.append("%s to a terminal: %s" % (program, difference((status, output), native)))
    writes = [line for line in log.splitlines() if SYSCALL.match(line) and b" write(" in line]
    if len(writes) <= output.count(b"\n"):
        problems.append("%s to a terminal: %d writes for %d lines" %
                        (program, len(writes), output.count(b"\n")))
    return problems


def stream_pattern_problems(listing, seed, status, calls):
    """What qemu's log shows wrong: every read asks for 128 bytes and gets one piece, and the
    output leaves in 128-byte pieces but the last."""
    reads, writes = calls
    problems = []
    expected = expected_reads(listing, seed)
    if reads != expected[:len(reads)]:
        problems.append("reads (asked, got) %r, fed %r" % (reads[:12], expected[:12]))
    if status == 0 and (not writes or any(asked != 128 for asked, _ in writes[:-1]) or
                        any(got != asked for asked, got in writes)):
        problems.append("writes (asked, got) %r" % writes[:12])
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("native")
    parser.add_argument("cross")
    parser.add_argument("qemu", type=shlex.split)
    parser.add_argument("--count", type=int, default=300, help="generated listings")
    parser.add_argument("--seed", type=int, default=12)
    args = parser.parse_args()
    started = time.monotonic()
    cpu = os.path.basename(args.qemu[0]).removeprefix("qemu-")
    if not shutil.which(args.qemu[0]):
        sys.exit("FAIL: no %s (Debian package qemu-user)" % args.qemu[0])
    problems = []

    with tempfile.TemporaryDirectory(dir=args.cross) as scratch:
        runner = Runner(args.native, args.cross, args.qemu, scratch)
        example = open(os.path.join(EXAMPLES, "monitor.lst"), "rb").read()
        for program, suffix in PROGRAMS:
            wanted = open(os.path.join(EXAMPLES, "monitor" + suffix), "rb").read()
            got = runner.through_files("cross", program, example, "example")
            if got != (0, wanted):
                problems.append("%s on the example: %s" % (program, difference(got, (0, wanted))))
            problems += compare_terminal(runner, program, example)
            # Before any thread starts: these runs set up the child between fork and exec.
            problems += compare_failures(runner, program, example)

        listings = make_listings(random.Random(args.seed), args.count)
        workers = max(2, os.cpu_count() or 2)
        with concurrent.futures.ThreadPoolExecutor(workers) as pool:
            # The same pieces for both builds, and other pieces for every listing.
            jobs = [pool.submit(compare_listing, runner, program, number, name, text, piped,
                                args.seed * 100003 + number)
                    for program, _ in PROGRAMS
                    for number, (name, text, piped) in enumerate(listings)]
            for job in jobs:
                problems += job.result()

    for problem in problems[:20]:
        print("FAIL:", problem)
    if problems:
        print("FAIL: %d problems with %s under %s" % (len(problems), cpu, " ".join(args.qemu)))
        return 1
    print("%s under qemu: %d listings each, through files and through pipes in pieces, and "
          "the failures match the native build (%.1f s)" %
          (cpu, len(listings), time.monotonic() - started))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except subprocess.TimeoutExpired as hung:
        sys.exit("FAIL: %s ran for more than %d s" % (" ".join(hung.cmd), TIME_LIMIT))
