# SPDX-License-Identifier: MIT
"""Runs a tool with options and file arguments as a user would, in a folder of its
own, natively or, given the loader, the Windows program under Wine: the one runner of the
tools' scripts, with the Wine server they share, the check that every text of a Windows
program ends its lines with CR LF, and a time limit on each run."""

import contextlib
import os
import subprocess

# A run that takes longer has hung: the slowest, under Wine on a loaded machine, takes a few
# seconds.
TIME_LIMIT = 60


class ToolRunner:
    def __init__(self, program, wine, work, text_output=False):
        """`text_output`: what the tool writes to standard output is text (its help, its
        findings), held to CR LF under Wine as standard error is; else it is data (a listing,
        an image), given back as it is."""
        self.program, self.wine, self.work = program, wine, work
        self.text_output = text_output
        self.bare_lf = []  # the texts of the Windows program that end a line with LF alone
        self.env = dict(os.environ)
        if wine:
            self.env.update(WINEDEBUG="-all",
                            WINEPREFIX=os.path.join(os.path.dirname(program), "wineprefix"))

    def command(self, args):
        return ([self.wine] if self.wine else []) + [self.program] + args

    def popen(self, args, **options):
        """The tool started in its folder, for a test that feeds it as it runs."""
        options.setdefault("cwd", self.work)
        return subprocess.Popen(self.command(args), env=self.env, **options)

    def text(self, what, args, text):
        """`text`, which the tool wrote to `what` for `args`, with LF line ends: under Wine
        every line of it must end with CR LF, and one that does not is noted in bare_lf."""
        if self.wine and text:
            if text.count(b"\n") != text.count(b"\r\n"):
                self.bare_lf.append("%s %r: a line ends without CR" % (what, args))
            text = text.replace(b"\r\n", b"\n")
        return text

    def run(self, args, data=None, stdin=None, stdout=subprocess.PIPE, cwd=None, **options):
        """The exit status, standard output and standard error (as text) of one run, with
        `data` or `stdin` as standard input, else an empty one; a run that has not ended
        within the time limit gives a status that says so."""
        if data is None and stdin is None:
            data = b""
        try:
            options.setdefault("env", self.env)
            result = subprocess.run(self.command(args), input=data, stdin=stdin, stdout=stdout,
                                    stderr=subprocess.PIPE, cwd=cwd or self.work,
                                    timeout=TIME_LIMIT, **options)
        except subprocess.TimeoutExpired:
            return "no end within %d seconds" % TIME_LIMIT, b"", ""
        out = result.stdout
        if self.text_output:
            out = self.text("standard output", args, out)
        err = self.text("standard error", args, result.stderr)
        return result.returncode, out, err.decode("utf-8", "replace")

    def file(self, name, data):
        with open(os.path.join(self.work, name), "wb") as f:
            f.write(data)
        return name


@contextlib.contextmanager
def wine_server(runner):
    """One Wine server for all the runs: else each run starts one of its own, and its
    services, which takes seconds. The services are started here, with no pipe of a test's:
    they outlive the run that starts them, and would hold its pipes.

    The prefix is made ready first, and every program that making it starts (the services,
    the menu builder) has ended, with the server that saved it: a server still ending, of an
    earlier script or of the prefix's making, could end under a run, which would then end
    with status 1 and say nothing. Where Wine cannot be made ready, the script stops and says
    that it is Wine, not the program."""
    if not runner.wine:
        yield
        return
    server = os.path.join(os.path.dirname(runner.wine), "wineserver")
    prefix = runner.env["WINEPREFIX"]
    os.makedirs(prefix, exist_ok=True)

    def run(what, *command, **options):
        try:
            status = subprocess.run(command, env=runner.env, stdin=subprocess.DEVNULL,
                                    timeout=TIME_LIMIT, **options).returncode
        except subprocess.TimeoutExpired:
            status = "no end within %d seconds" % TIME_LIMIT
        if status != 0:
            subprocess.run([server, "-k"], env=runner.env)
            raise SystemExit("FAIL: Wine, not the program: %s for %s: %s" %
                             (what, prefix, status))

    quiet = {"stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    run("waiting for an older server to end", server, "-w")
    run("wineboot --init", runner.wine, "wineboot", "--init", **quiet)
    run("waiting for what wineboot started to end", server, "-w")
    run("a server that stays", server, "-p")
    run("the services", runner.wine, "wineboot", "--init", **quiet)
    try:
        yield
    finally:
        subprocess.run([server, "-k"], env=runner.env)
        subprocess.run([server, "-w"], env=runner.env)
