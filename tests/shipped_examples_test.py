# SPDX-License-Identifier: MIT
"""Every example of the shipped texts runs as written on the example files shipped beside it.

The Windows README.txt is a walk: its command lines (indented, starting with a program, or
with cmd /c around one) run in turn in one folder that holds what the .zip holds of the
examples, and each ends with status 0. In each manual page's EXAMPLES, as Unix and as Windows
readers see them, each example block whose command names an example file (monitor.lst,
monitor.hex, monitor.s19) runs in a folder of its own laid out the same way; a command ends
with status 1 where its block shows an error or a warning, else with 0. A block that names
other files (the reader's own) runs there too, and its commands must not be refused as
command lines, which a misspelt option would be. The programs are
this machine's, or with --wine the Windows ones under Wine, each run through a script of its
name that starts NAME.exe: the shell is bash either way, and only the programs differ.

Usage: shipped_examples_test.py PROGRAMS_DIR [--wine WINE]
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from tool_runner import ToolRunner, wine_server  # noqa: E402

SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
PROGRAMS = ("ihexconv", "srecconv", "lstcheck", "romimage", "hexlist", "hexcmp")
# What the .zip and the package's examples/ hold of the examples.
EXAMPLES = ("monitor.lst", "monitor.hex", "monitor.s19")
STARTS = re.compile(r"(%s)(\s|$)" % "|".join(PROGRAMS))
NAMES_EXAMPLE = re.compile(r"\bmonitor\.(lst|hex|s19)\b")
# What every program says after a command line that it does not take.
USAGE = re.compile(r"^Try '(%s) --help' for more information\.$" % "|".join(PROGRAMS), re.M)


def fresh_folder(work, name):
    folder = os.path.join(work, name)
    os.mkdir(folder)
    for example in EXAMPLES:
        shutil.copy(os.path.join(SOURCE, "examples", example), folder)
    return folder


def wine_scripts(work, programs, wine):
    """A folder of scripts, one for each program by its name, that run NAME.exe under WINE."""
    folder = os.path.join(work, "wine-programs")
    os.mkdir(folder)
    for program in PROGRAMS:
        script = os.path.join(folder, program)
        with open(script, "w") as text:
            text.write('#!/bin/sh\nexec "%s" "%s" "$@"\n'
                       % (wine, os.path.join(programs, program + ".exe")))
        os.chmod(script, 0o755)
    return folder


def run(folder, programs, command, environment):
    """The command's exit status and what it wrote, run by the shell in FOLDER."""
    environment = dict(environment,
                       PATH=programs + os.pathsep + environment.get("PATH", ""))
    done = subprocess.run(["bash", "-c", command], cwd=folder, env=environment,
                          stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                          stderr=subprocess.STDOUT, timeout=60)
    return done.returncode, done.stdout.decode(errors="replace")[:300]


def readme_commands():
    commands = []
    with open(os.path.join(SOURCE, "packaging", "README.txt")) as text:
        for line in text:
            line = line.rstrip("\n")
            if not line.startswith("  "):
                continue
            command = line[2:]
            wrapped = re.fullmatch(r'cmd /c "(.*)"', command)
            if wrapped:
                command = wrapped.group(1)
            if STARTS.match(command):
                commands.append(command)
    return commands


def unescape(line):
    for roff, plain in (("\\-", "-"), ("\\(aq", "'"), ("\\(dq", '"'), ("\\e", "\\")):
        line = line.replace(roff, plain)
    return line


def page_blocks(page, system):
    """Each .EX block of the page's EXAMPLES as SYSTEM's reader sees it: its commands, each
    with the lines shown after it."""
    other = "windows" if system == "unix" else "unix"
    with open(page) as text:
        lines = text.read().split("\n")
    kept, skipping, inside = [], False, False
    for line in lines:
        if line.startswith(".SH "):
            inside = line.startswith(".SH EXAMPLE")
        elif not inside:
            continue
        elif line == '.\\" {' + other:
            skipping = True
        elif line == '.\\" }':
            skipping = False
        elif not skipping and not line.startswith('.\\" {'):
            kept.append(line)
    blocks, block, in_example, joined = [], None, False, ""
    continuation = "\\e" if system == "unix" else "^"
    for line in kept:
        if line == ".EX":
            block, in_example = [], True
        elif line == ".EE":
            blocks.append(block)
            in_example = False
        elif in_example:
            if line.endswith(continuation):
                joined += line[: -len(continuation)].rstrip() + " "
                continue
            line, joined = unescape(joined + line.strip()), ""
            prompt = "$ " if system == "unix" else "C:\\> "
            if line.startswith(prompt):
                line = line[len(prompt):]
            wrapped = re.fullmatch(r'cmd /c "(.*)"', line)
            if wrapped:
                line = wrapped.group(1)
            if STARTS.match(line):
                block.append([line, []])
            elif block:
                block[-1][1].append(line)
    return blocks


def main():
    programs = os.path.abspath(sys.argv[1])
    wine = sys.argv[3] if len(sys.argv) > 3 and sys.argv[2] == "--wine" else None
    runner = ToolRunner(os.path.join(programs, "ihexconv.exe"), wine, None)
    with tempfile.TemporaryDirectory() as work, wine_server(runner):
        if wine:
            programs = wine_scripts(work, programs, wine)
        # Under Wine the pages as Windows readers see them; else both.
        return examples(work, programs, runner.env, ("windows",) if wine else ("unix", "windows"))


def examples(work, programs, environment, systems):
    failures = []
    commands = readme_commands()
    folder = fresh_folder(work, "readme")
    for command in commands:
        status, output = run(folder, programs, command, environment)
        if status != 0:
            failures.append("README.txt: %r ended with %d: %s" % (command, status, output))
    for program in PROGRAMS:
        if not any(command.startswith(program) for command in commands):
            failures.append("README.txt: no example of %s found" % program)
    ran = len(commands)
    for page in sorted(os.listdir(os.path.join(SOURCE, "man"))):
        for system in systems:
            blocks = page_blocks(os.path.join(SOURCE, "man", page), system)
            for number, block in enumerate(blocks):
                folder = fresh_folder(work, "%s-%s-%d" % (page, system, number))
                if not any(NAMES_EXAMPLE.search(command) for command, _ in block):
                    # Its files are the reader's own, but its command line must still be one
                    # that the program takes.
                    for command, _ in block:
                        status, output = run(folder, programs, command, environment)
                        ran += 1
                        if USAGE.search(output):
                            failures.append("%s (%s): %r is refused as a command line: %s"
                                            % (page, system, command, output))
                    continue
                for command, shown in block:
                    if "srec_cat" in command and not shutil.which("srec_cat"):
                        continue
                    wanted = 1 if any(re.search(r": (error|warning): ", line)
                                      for line in shown) else 0
                    status, output = run(folder, programs, command, environment)
                    ran += 1
                    if status != wanted:
                        failures.append("%s (%s): %r ended with %d, not %d: %s"
                                        % (page, system, command, status, wanted, output))
    for failure in failures:
        print("FAIL: " + failure)
    if failures:
        return 1
    print("the shipped texts' examples: %d commands ran as written" % ran)
    return 0


if __name__ == "__main__":
    sys.exit(main())
