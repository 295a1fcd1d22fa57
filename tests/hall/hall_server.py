"""What the hall's whole-program tests share: the processes they start (and always end), a
`tipsnake-hall serve` on a free port of 127.0.0.1 with its own folders, and an HTTP client that
shows every answer as it came (no redirect followed).

Every process a test starts carries a mark in its environment and the test is the subreaper of
whatever they leave behind, so at the end anything still running is found, named and killed,
and the test fails.
"""

import ctypes
import http.client
import json
import os
import random
import re
import signal
import socket
import subprocess
import sys
import tempfile
import threading
import time

SKIP = 77
_PR_SET_CHILD_SUBREAPER = 36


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


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Answer:
    def __init__(self, status, headers, body):
        self.status = status
        self.headers = headers  # http.client.HTTPMessage: case-free look-ups
        self.body = body

    def json(self):
        return json.loads(self.body.decode("utf-8"))

    def header(self, name):
        return self.headers.get(name)

    def __repr__(self):
        return "<%d %s %r>" % (self.status, self.headers.get("Content-Type"), self.body[:300])


class Client:
    """HTTP/1.1 to one server, a fresh connection for each request."""

    def __init__(self, host, port, timeout=60):
        self.host, self.port, self.timeout = host, port, timeout

    @property
    def url(self):
        return "http://%s:%d" % (self.host, self.port)

    def request(self, method, path, body=None, headers=None):
        connection = http.client.HTTPConnection(self.host, self.port, timeout=self.timeout)
        try:
            connection.request(method, path, body=body, headers=headers or {})
            response = connection.getresponse()
            return Answer(response.status, response.headers, response.read())
        finally:
            connection.close()

    def get(self, path, headers=None):
        return self.request("GET", path, headers=headers)

    def post_session(self, data):
        return self.request("POST", "/v1/submissions", body=data,
                            headers={"Content-Type": "application/octet-stream"})

    def post_raw(self, data, chunk=65536):
        """POSTs `data` and reads the answer even when the server stops reading the body and
        answers before it has all come (a 413 as it arrives)."""
        s = socket.create_connection((self.host, self.port), timeout=self.timeout)
        try:
            head = ("POST /v1/submissions HTTP/1.1\r\nHost: %s:%d\r\nContent-Type: application/octet-stream\r\n"
                    "Content-Length: %d\r\nConnection: close\r\n\r\n" % (self.host, self.port, len(data)))
            s.sendall(head.encode())
            try:
                for i in range(0, len(data), chunk):
                    s.sendall(data[i:i + chunk])
            except (BrokenPipeError, ConnectionResetError):
                pass
            response = http.client.HTTPResponse(s)
            try:
                response.begin()
            except (ConnectionResetError, http.client.RemoteDisconnected) as e:
                return Answer(0, {}, str(e).encode())
            body = b""
            try:
                body = response.read()
            except (ConnectionResetError, http.client.IncompleteRead) as e:
                body = getattr(e, "partial", b"")
            return Answer(response.status, response.headers, body)
        finally:
            s.close()

    def submission(self, sid):
        return self.get("/v1/submissions/" + sid)

    def verdict(self, sid, timeout=120):
        """The submission's JSON once it is accepted or rejected."""
        def done():
            answer = self.submission(sid)
            if answer.status != 200:
                raise AssertionError("GET /v1/submissions/%s: %r" % (sid, answer))
            state = answer.json()
            return state if state["state"] in ("accepted", "rejected") else None
        return wait_for(done, timeout, "the verdict on " + sid[:12])

    def answers(self):
        try:
            return self.get("/v1/hall?limit=1").status == 200
        except OSError:
            return False


class HallServer:
    """`tipsnake-hall serve` on a free port of 127.0.0.1."""

    def __init__(self, processes, program, data, database, name="serve", options=()):
        self.processes, self.program, self.data = processes, program, data
        self.database, self.name, self.options = database, name, list(options)
        self.process = None
        self.client = None

    def start(self, timeout=60):
        home = os.path.join(self.processes.folder, self.name + "-home")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        for attempt in range(5):
            port = free_port()
            argv = [self.program, "serve", "--listen", "127.0.0.1:%d" % port, "--database", self.database,
                    "--data", self.data] + self.options
            self.process = self.processes.start("%s-%d" % (self.name, attempt), argv, env=env)
            self.client = Client("127.0.0.1", port)
            # Up once it answers; a port taken meanwhile by someone else ends it: another port.
            wait_for(lambda: self.process.poll() is not None or self.client.answers(), timeout,
                     "%s to answer on port %d" % (self.name, port))
            if self.process.poll() is None:
                return self
            with open(self.processes.log("%s-%d" % (self.name, attempt)), "rb") as f:
                log = f.read().decode(errors="replace")
            if not re.search(r"address|bind|in use", log, re.I):
                raise RuntimeError("%s ended at its start (exit code %d):\n%s" % (self.name, self.process.returncode, log))
        raise RuntimeError("%s found no free port" % self.name)

    def stop(self):
        if self.process:
            self.processes.stop(self.process)

    def alive(self):
        return self.process is not None and self.process.poll() is None


# Rate limits no test reaches: a test's submissions all come from 127.0.0.1.
NO_RATE_LIMITS = ["--per-minute", "100000", "--pending", "100000"]


def sqlite_server(processes, a, name="serve", workers=2, options=()):
    """A server of its own SQLite file in the test's folder, started, with no rate limits; `a`
    is the test's program_arguments()."""
    database = "sqlite:" + os.path.join(processes.folder, name + ".sqlite")
    return HallServer(processes, a.hall, a.data, database, name=name,
                      options=["--workers", str(workers)] + NO_RATE_LIMITS + list(options)).start()


def hall_rows(client, limit=100):
    """Every row of the ranking, page by page."""
    rows, path = [], "/v1/hall?limit=%d" % limit
    while path:
        answer = client.get(path)
        if answer.status != 200:
            raise AssertionError("GET %s: %r" % (path, answer))
        rows += answer.json()["entries"]
        path = next_link(answer)
    return rows


def next_link(answer):
    """The target of the answer's Link rel="next", or None."""
    link = answer.header("Link")
    if not link:
        return None
    for part in link.split(","):
        m = re.match(r'\s*<([^>]*)>\s*;\s*rel="?next"?', part)
        if m:
            target = m.group(1)
            return re.sub(r"^https?://[^/]+", "", target)
    return None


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


def session_id(data):
    import hashlib
    return hashlib.sha256(data).hexdigest()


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
