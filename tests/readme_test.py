#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
"""The README's examples print what it says they print.

A step of the README is a ```sh block followed at once by a ```text block: the commands, and
what they print. Every step runs in turn, as bash run from the top of the source tree would
run it with the programs on the PATH, in a scratch folder that holds a copy of examples/ (so
that a file one step writes, another can read, and none lands in the tree); its standard
output and error together must be the text block byte for byte, but for the CR of each CR LF,
which a terminal does not show either.

"Try it" is held too: the conversions of its first command print the block after "which
prints", and its test command is the one that .ci/run runs. And the table of programs at the
top names every program of the build, in the build's order, and each row's example runs in a
copy of examples/, the rows in turn, with exit status 0 or 1 and nothing on standard error,
and leaves the example files as they were: a newcomer runs them in examples/ itself.

Usage: readme_test.py SOURCE_DIR PROGRAMS_DIR PROGRAMS_TXT
  PROGRAMS_TXT: the build's list of the programs, one a line.
"""

import difflib
import os
import shutil
import subprocess
import sys
import tempfile

FIRST_COMMAND = "bash scripts/install-deps.sh build && cmake --preset release"
TEST_COMMAND = "bash scripts/install-deps.sh test && "


def fenced_blocks(lines):
    """Each fenced block as (its opening line, its info string, its text, its closing line),
    lines counted from 1."""
    blocks = []
    number = 0
    while number < len(lines):
        line = lines[number]
        if line.startswith("```"):
            start = number
            number += 1
            body = []
            while number < len(lines) and lines[number] != "```":
                body.append(lines[number])
                number += 1
            text = "".join(part + "\n" for part in body)
            blocks.append((start + 1, line[3:].strip(), text, number + 1))
        number += 1
    return blocks


def steps(lines):
    """The (line, commands, output) of each ```sh block whose next line opens a ```text block,
    and the lines of the ```text blocks that follow no command, which would go unchecked."""
    blocks = fenced_blocks(lines)
    found = []
    stray = []
    for previous, (line, info, text, _) in zip([None] + blocks, blocks):
        if info != "text":
            continue
        if previous and previous[1] == "sh" and line == previous[3] + 1:
            found.append((previous[0], previous[2], text))
        else:
            stray.append(line)
    return found, stray


def run(commands, folder, programs):
    """What bash prints for COMMANDS in FOLDER, standard output and error as one stream."""
    env = dict(os.environ, PATH=programs + os.pathsep + os.environ.get("PATH", ""),
               LC_ALL="C")
    env.pop("LANG", None)
    result = subprocess.run(["bash", "-c", commands], cwd=folder, env=env,
                            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.STDOUT, timeout=60, check=False)
    return result.stdout.replace(b"\r\n", b"\n").decode("utf-8", "replace")


def differ(name, expected, got):
    """A failure's report: what the README says against what the commands printed."""
    print("FAIL: %s" % name)
    sys.stdout.writelines(difflib.unified_diff(
        expected.splitlines(True), got.splitlines(True), "README.md", "printed"))
    return 1


def check_steps(lines, source, programs):
    found, stray = steps(lines)
    failures = 0
    for line in stray:
        print("FAIL: README.md:%d: a ```text block right after no ```sh block" % line)
        failures += 1
    if not found:
        print("FAIL: README.md has no step (a ```sh block and then a ```text block)")
        return failures + 1
    with tempfile.TemporaryDirectory() as folder:
        shutil.copytree(os.path.join(source, "examples"), os.path.join(folder, "examples"))
        for line, commands, expected in found:
            got = run(commands, folder, programs)
            if got != expected:
                failures += differ("README.md:%d: %s" % (line, commands.strip()), expected, got)
    print("%d steps of README.md, %d failures" % (len(found), failures))
    return failures


def check_try_it(lines, source, programs):
    """The first command's conversions and the test command that CI runs."""
    failures = 0
    first = [line for line in lines if line.startswith(FIRST_COMMAND)]
    blocks = fenced_blocks(lines)
    prints = [number for number, line in enumerate(lines) if line == "which prints"]
    if not first or not prints:
        print("FAIL: README.md has no first command and its 'which prints'")
        return 1
    # The first block after the line "which prints" (prints[0] counts from 0, fences from 1).
    expected = next(text for line, _, text, _ in blocks if line > prints[0] + 1)
    # The programs that the command runs, once built: build-release/NAME < FILE.
    conversions = [part[len("build-release/"):] for part in first[0].split(" && ")
                   if part.startswith("build-release/")]
    got = run(" && ".join(conversions), source, programs)
    if not conversions or got != expected:
        failures += differ("the first command of 'Try it'", expected, got)
    tests = [line for line in lines if line.startswith(TEST_COMMAND)]
    with open(os.path.join(source, ".ci", "run"), encoding="utf-8") as ci:
        ci_lines = ci.read().splitlines()
    if len(tests) != 1 or tests[0] not in ci_lines:
        print("FAIL: the test command of 'Try it' is not a line of .ci/run: %s" % tests)
        failures += 1
    return failures


def check_table(lines, source, programs, names):
    """The table of programs: its rows' names, and each row's example run."""
    header = "| program | what it does | for example |"
    if header not in lines:
        print("FAIL: README.md has no table of programs (%s)" % header)
        return 1
    rows = []
    for line in lines[lines.index(header) + 2:]:
        if not line.startswith("| `"):
            break
        cells = [cell.strip() for cell in line.strip("|").split("|")]
        rows.append((cells[0].strip("`"), cells[2].strip("`")))
    failures = 0
    if [name for name, _ in rows] != names:
        print("FAIL: the table of programs names %s, the build %s" %
              ([name for name, _ in rows], names))
        failures += 1
    env = dict(os.environ, PATH=programs + os.pathsep + os.environ.get("PATH", ""),
               LC_ALL="C")
    with tempfile.TemporaryDirectory() as folder:
        folder = os.path.join(folder, "examples")
        shutil.copytree(os.path.join(source, "examples"), folder)
        originals = {}
        for entry in sorted(os.listdir(folder)):
            with open(os.path.join(folder, entry), "rb") as example_file:
                originals[entry] = example_file.read()
        for name, example in rows:
            result = subprocess.run(["bash", "-c", example], cwd=folder, env=env,
                                    stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                    stderr=subprocess.PIPE, timeout=60, check=False)
            if result.returncode not in (0, 1) or result.stderr:
                print("FAIL: the table's example of %s, %s, in examples/: status %d, %r" %
                      (name, example, result.returncode, result.stderr))
                failures += 1
        for entry, content in originals.items():
            with open(os.path.join(folder, entry), "rb") as example_file:
                if example_file.read() != content:
                    print("FAIL: the table's examples write over examples/%s" % entry)
                    failures += 1
    return failures


def main():
    source, programs = sys.argv[1], os.path.abspath(sys.argv[2])
    with open(sys.argv[3], encoding="utf-8") as listed:
        names = listed.read().split()
    with open(os.path.join(source, "README.md"), encoding="utf-8") as readme:
        lines = readme.read().splitlines()
    failures = (check_table(lines, source, programs, names) +
                check_try_it(lines, source, programs) + check_steps(lines, source, programs))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
