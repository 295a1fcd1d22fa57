"""The processes of a hall test and its checks: every process a test starts carries a mark in
its environment and the test is the subreaper of whatever they leave behind, so at the end
anything still running is found, named and killed, and the test fails. Checks go on after a
failure and are told together at the end.
"""

import ctypes
import os
import random
import signal
import subprocess
import sys
import tempfile
import time

SKIP = 77
_PR_SET_CHILD_SUBREAPER = 36
_STARTED = time.monotonic()


def say(text):
    """A line of the test's progress, with the seconds since it started."""
    print("[%6.1f s] %s" % (time.monotonic() - _STARTED, text), flush=True)


class Failures:
    """Checks that go on after a failure and tell them all at the end."""

    def __init__(self):
        self.failed = []

    def check(self, condition, message):
        if not condition:
            self.failed.append(message)
            print("FAIL:", message, flush=True)
        return bool(condition)

    def equal(self, got, wanted, what):
        return self.check(got == wanted, "%s: got %r, wanted %r" % (what, got, wanted))


class TestLimitReached(Exception):
    pass


def wait_for(condition, timeout, what, interval=0.05):
    """Asks `condition` until it gives something true, and returns it; raises after `timeout`."""
    deadline = time.monotonic() + timeout
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise TimeoutError("waited %.0f s for %s" % (timeout, what))
        time.sleep(interval)


class Processes:
    """The processes of one test, ended in the opposite order of their start."""

    def __init__(self, folder):
        self.folder = folder
        self.started = []  # (name, Popen)
        self.mark = "tipsnake-test-%d-%d" % (os.getpid(), random.SystemRandom().randrange(1 << 30))
        self.outer_marks = os.environ.get("TIPSNAKE_TEST_MARKS", "")
        os.environ["TIPSNAKE_TEST_MARKS"] = (self.outer_marks + " " + self.mark).strip()
        self._subreaper(True)
        # CTest's watchdog and a test limit end the test with its clean-up, not in the middle.
        signal.signal(signal.SIGTERM, self._terminated)
        limit = os.environ.get("TIPSNAKE_TEST_LIMIT")
        if limit:
            signal.signal(signal.SIGALRM, self._limit)
            signal.alarm(int(limit))

    @staticmethod
    def _subreaper(on):
        ctypes.CDLL(None, use_errno=True).prctl(_PR_SET_CHILD_SUBREAPER, 1 if on else 0, 0, 0, 0)

    def run_for_outside(self, command, timeout=120):
        """Runs a shell command that starts what belongs to whoever started the test (the
        database's restart: the cluster is the wrapper's to end), so it is not the test's."""
        env = dict(os.environ, TIPSNAKE_TEST_MARKS=self.outer_marks)
        self._subreaper(False)
        try:
            return subprocess.run(command, shell=True, env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                  timeout=timeout)
        finally:
            self._subreaper(True)

    @staticmethod
    def _terminated(signum, frame):
        raise SystemExit("ended by signal %d" % signum)

    @staticmethod
    def _limit(signum, frame):
        raise TestLimitReached("the test ran past its limit (TIPSNAKE_TEST_LIMIT)")

    def log(self, name):
        return os.path.join(self.folder, name + ".log")

    def start(self, name, argv, stdin=subprocess.DEVNULL, stdout=None, env=None):
        """Starts `argv`; its standard error (and output, unless a pipe is asked for) goes to the
        log NAME.log in the test's folder."""
        log = open(self.log(name), "ab")
        process = subprocess.Popen(argv, stdin=stdin, stdout=stdout if stdout is not None else log,
                                   stderr=log, env=env)
        log.close()
        self.started.append((name, process))
        return process

    def stop(self, process, grace=10):
        if process.poll() is None:
            process.terminate()
            try:
                process.wait(grace)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()

    def stop_all(self):
        for _, process in reversed(self.started):
            self.stop(process)

    def leftovers(self):
        """Processes that carry the mark or were left to this one, still running."""
        me = os.getpid()
        return [(pid, command) for pid, (parent, command) in _processes().items()
                if pid != me and (parent == me or self._marked(pid))]

    def _marked(self, pid):
        try:
            with open("/proc/%d/environ" % pid, "rb") as f:
                environ = f.read().split(b"\0")
        except OSError:
            return False
        return any(e.startswith(b"TIPSNAKE_TEST_MARKS=") and self.mark.encode() in e.split(b"=", 1)[1].split()
                   for e in environ)

    def finish(self, failures):
        """Ends everything; what was left running fails the test."""
        self.stop_all()
        deadline = time.monotonic() + 10
        while self.leftovers() and time.monotonic() < deadline:
            self._reap()
            time.sleep(0.05)
        for pid, command in self.leftovers():
            failures.check(False, "left running by the test: %d %s" % (pid, command))
            try:
                os.kill(pid, signal.SIGKILL)
            except OSError:
                pass
        self._reap()

    @staticmethod
    def _reap():
        try:
            while os.waitpid(-1, os.WNOHANG)[0] > 0:
                pass
        except ChildProcessError:
            pass

    def show_logs(self, lines=40):
        for name, _ in self.started:
            try:
                with open(self.log(name), "rb") as f:
                    text = f.read().decode(errors="replace").splitlines()[-lines:]
            except OSError:
                continue
            print("---- the end of %s.log" % name)
            print("\n".join(text))


def _processes():
    """{pid: (parent pid, command line)} of the running processes."""
    found = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                fields = f.read().rsplit(")", 1)[1].split()
            if fields[0] == "Z":
                continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode(errors="replace").strip()
            found[int(entry)] = (int(fields[1]), command)
        except (OSError, IndexError, ValueError):
            continue
    return found


def descendants(pid):
    """[(pid, command line)] of the processes below `pid`."""
    table = _processes()
    below, result = {pid}, []
    grown = True
    while grown:
        grown = False
        for p, (parent, command) in table.items():
            if parent in below and p not in below:
                below.add(p)
                result.append((p, command))
                grown = True
    return result


def run_test(body):
    """Runs body(processes, failures) in a private folder, ends what it started, and exits with
    0, 1 or the skip code."""
    failures = Failures()
    status = 0
    with tempfile.TemporaryDirectory(prefix="hall-test-") as folder:
        processes = Processes(folder)
        try:
            status = body(processes, failures) or 0
        except Exception as e:  # a failure of the test itself: say what and where
            import traceback
            traceback.print_exc()
            failures.check(False, "the test stopped: %s: %s" % (type(e).__name__, e))
        finally:
            processes.finish(failures)
            if failures.failed:
                processes.show_logs()
    if status == SKIP:
        return SKIP
    if failures.failed:
        print("%d check(s) failed" % len(failures.failed))
        return 1
    return 0


def main_of(body):
    sys.exit(run_test(body))


def program_arguments(*extra):
    """The command line every hall test takes: the programs and folders it works with."""
    import argparse
    parser = argparse.ArgumentParser()
    parser.add_argument("--hall", required=True, help="the tipsnake-hall program")
    parser.add_argument("--headless", required=True, help="the tipsnake-headless program")
    parser.add_argument("--data", required=True, help="the folder of our data set")
    parser.add_argument("--sessions", help="the kept sessions (tests/session/sessions)")
    for name, text in extra:
        parser.add_argument(name, help=text)
    return parser.parse_args()


def run_command(argv, timeout=120, env=None):
    """Runs a command of the hall's command line to its end."""
    return subprocess.run(argv, stdout=subprocess.PIPE, stderr=subprocess.PIPE, timeout=timeout, env=env)
