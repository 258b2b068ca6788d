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
            result = subprocess.run(self.command(args), input=data, stdin=stdin, stdout=stdout,
                                    stderr=subprocess.PIPE, cwd=cwd or self.work,
                                    env=self.env, timeout=TIME_LIMIT, **options)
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

    A server of the prefix left from an earlier script would end a few seconds after its last
    program, maybe just as a run of this one starts, which then ends with status 1 and says
    nothing; so it is waited for, and this script's own server is made to stay, or the script
    says why not."""
    if not runner.wine:
        yield
        return
    server = os.path.join(os.path.dirname(runner.wine), "wineserver")
    os.makedirs(runner.env["WINEPREFIX"], exist_ok=True)

    def run(*command, **options):
        return subprocess.run(command, env=runner.env, stdin=subprocess.DEVNULL,
                              timeout=TIME_LIMIT, **options).returncode

    run(server, "-w")
    if run(server, "-p") != 0:
        raise SystemExit("FAIL: Wine: another server of %s runs on; not a fault of the "
                         "program" % runner.env["WINEPREFIX"])
    if run(runner.wine, "wineboot", "--init", stdout=subprocess.DEVNULL,
           stderr=subprocess.DEVNULL) != 0:
        run(server, "-k")
        raise SystemExit("FAIL: Wine: wineboot could not make %s ready; not a fault of the "
                         "program" % runner.env["WINEPREFIX"])
    try:
        yield
    finally:
        run(server, "-k")
        run(server, "-w")
