#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""Runs the Windows programs under Wine and holds them to the Linux ones: the example listing
byte for byte, a table of generated listings against the Linux build's output and exit
status, a standard input that cannot be read, output to a file, to a full device and to no
handle at all.

Usage: windows_test.py LINUX_BUILD WINDOWS_BUILD
"""

import os
import random
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from listings import CONVERTERS, make_listing  # noqa: E402
from tool_runner import TIME_LIMIT, ToolRunner, wine_server  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
EXAMPLES = os.path.join(HERE, "..", "examples")


def find_wine():
    # Debian puts the 64-bit loader outside the PATH.
    for candidate in ("/usr/lib/wine/wine64", shutil.which("wine64"), shutil.which("wine")):
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit("FAIL: no wine64 (Debian package wine64)")


def main():
    linux, windows = sys.argv[1], sys.argv[2]
    wine = sys.argv[3] if len(sys.argv) > 3 else find_wine()
    if not os.access(wine, os.X_OK):
        sys.exit("FAIL: no Wine loader at %s" % wine)
    env = dict(os.environ, WINEDEBUG="-all",
               WINEPREFIX=os.path.abspath(os.path.join(windows, "wineprefix")))
    problems = []

    def run_windows(program, data=None, stdin=None, stdout=subprocess.PIPE, close=None):
        """Runs the program under Wine; `close` is a descriptor to close in the child."""
        exe = os.path.join(windows, program + ".exe")
        try:
            result = subprocess.run([wine, exe], input=data, stdin=stdin, stdout=stdout,
                                    stderr=subprocess.DEVNULL, env=env, timeout=TIME_LIMIT,
                                    preexec_fn=(lambda: os.close(close)) if close is not None
                                    else None)
        except subprocess.TimeoutExpired:
            return "no end within %d seconds" % TIME_LIMIT, b""
        return result.returncode, result.stdout

    def run_linux(program, data):
        result = subprocess.run([os.path.join(linux, program)], input=data, capture_output=True)
        return result.returncode, result.stdout

    def expect(what, got, wanted):
        if got != wanted:
            problems.append("%s: got %r, wanted %r" % (what, got, wanted))

    # The Wine server and the prefix made ready as for the tools' scripts, which share them.
    runner = ToolRunner(os.path.abspath(os.path.join(windows, "ihexconv.exe")), wine, windows)
    with wine_server(runner):
        rng = random.Random(7)
        listings = [make_listing(rng) for _ in range(25)]
        listings += [b"", b"\x1a", b"12\n34\n:0100\n56\n", b"1" * 300 + b"2\r\n$beef\r"]
        for program, suffix, _, _ in CONVERTERS:
            example = open(os.path.join(EXAMPLES, "monitor.lst"), "rb").read()
            wanted = open(os.path.join(EXAMPLES, "monitor" + suffix), "rb").read()
            expect(program + " on the example", run_windows(program, example), (0, wanted))
            for number, listing in enumerate(listings):
                expect("%s on listing %d" % (program, number), run_windows(program, listing),
                       run_linux(program, listing))

            # Standard input that cannot be read: the report is the whole output, and its number
            # is the exit status: Wine's error for the handle, ERROR_INVALID_FUNCTION (1) for
            # both, where Linux has its errno.
            directory = os.open("/", os.O_RDONLY)
            for what, stdin, close in (("closed", None, 0), ("a directory", directory, None)):
                expect("%s, standard input %s" % (program, what),
                       run_windows(program, stdin=stdin, close=close),
                       (1, b"Runtime error 001 at 0001:0001.\r\n"))
            os.close(directory)

            # To a file, to a full device (a character device, so its own error number) and to
            # no handle at all.
            path = os.path.join(windows, "out" + suffix)
            with open(path, "wb") as out:
                expect(program + " to a file", run_windows(program, example, stdout=out)[0], 0)
            expect(program + " output in the file", open(path, "rb").read(), wanted)
            with open("/dev/full", "wb") as full:
                expect(program + " to /dev/full", run_windows(program, example, stdout=full)[0],
                       112)
            status, _ = run_windows(program, example, stdout=subprocess.DEVNULL, close=1)
            expect(program + " to a closed standard output", status, 6)

    for p in problems:
        print("FAIL:", p)
    if problems:
        return 1
    print("windows programs in %s under %s: %d listings each match the Linux build" %
          (windows, wine, len(listings) + 1))
    return 0


if __name__ == "__main__":
    sys.exit(main())
