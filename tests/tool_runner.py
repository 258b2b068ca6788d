# SPDX-License-Identifier: MIT
"""Runs a tool with options and file arguments as a user would, in a folder of its
own, natively or, given the loader, the Windows program under Wine."""

import contextlib
import os
import subprocess


class ToolRunner:
    def __init__(self, program, wine, work):
        self.program, self.wine, self.work = program, wine, work
        self.env = dict(os.environ)
        if wine:
            self.env.update(WINEDEBUG="-all",
                            WINEPREFIX=os.path.join(os.path.dirname(program), "wineprefix"))

    def command(self, args):
        return ([self.wine] if self.wine else []) + [self.program] + args

    def run(self, args, data=None, stdin=None, stdout=subprocess.PIPE):
        """The exit status, standard output and standard error (as text) of one run; a run
        that has not ended within a minute gives a status that says so."""
        try:
            result = subprocess.run(self.command(args), input=data, stdin=stdin, stdout=stdout,
                                    stderr=subprocess.PIPE, cwd=self.work, env=self.env,
                                    timeout=60)
        except subprocess.TimeoutExpired:
            return "no end within a minute", b"", ""
        err = result.stderr
        if self.wine:
            # The Windows programs end the lines of their messages with CR LF.
            err = err.replace(b"\r\n", b"\n")
        return result.returncode, result.stdout, err.decode("utf-8", "replace")

    def file(self, name, data):
        with open(os.path.join(self.work, name), "wb") as f:
            f.write(data)
        return name


@contextlib.contextmanager
def wine_server(runner):
    """One Wine server for all the runs: else each run starts one of its own, and its
    services, which takes seconds. The services are started here, with no pipe of a test's:
    they outlive the run that starts them, and would hold its pipes."""
    if not runner.wine:
        yield
        return
    server = os.path.join(os.path.dirname(runner.wine), "wineserver")
    os.makedirs(runner.env["WINEPREFIX"], exist_ok=True)
    subprocess.run([server, "-p"], env=runner.env)
    subprocess.run([runner.wine, "wineboot", "--init"], env=runner.env,
                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    try:
        yield
    finally:
        subprocess.run([server, "-k"], env=runner.env)
        subprocess.run([server, "-w"], env=runner.env)
