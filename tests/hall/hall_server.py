"""A `tipsnake-hall serve` for a test, on a port of 127.0.0.1 the system picks, with folders of
its own, and an HTTP client that shows every answer as it came (no redirect followed).
"""

import hashlib
import http.client
import json
import os
import re
import select
import socket
import subprocess
import threading
import time

from hall_processes import wait_for


def free_port():
    """A port of 127.0.0.1 that nobody listens on (for a client that must find no server)."""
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

    def post_raw(self, data, chunked=False, piece=65536):
        """POSTs `data` (with its length, or in chunks) and reads the answer even when the server
        answers before the body has all come (a 413 as it arrives): the sending stops as soon as
        an answer is there."""
        s = socket.create_connection((self.host, self.port), timeout=self.timeout)
        try:
            length = "Transfer-Encoding: chunked" if chunked else "Content-Length: %d" % len(data)
            head = ("POST /v1/submissions HTTP/1.1\r\nHost: %s:%d\r\nContent-Type: application/octet-stream\r\n"
                    "%s\r\nConnection: close\r\n\r\n" % (self.host, self.port, length))
            s.sendall(head.encode())
            try:
                for i in range(0, len(data), piece):
                    if select.select([s], [], [], 0)[0]:
                        break
                    part = data[i:i + piece]
                    s.sendall(b"%x\r\n%s\r\n" % (len(part), part) if chunked else part)
                else:
                    if chunked:
                        s.sendall(b"0\r\n\r\n")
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

    def stalled_post(self, sent=10, declared=1000, every=None, timeout=40):
        """Starts a POST of `declared` bytes and sends `sent` of them, then one more each `every`
        seconds (or none); returns the seconds until the server gave up on it (closed it or
        answered), None when it still waited after `timeout`."""
        s = socket.create_connection((self.host, self.port), timeout=timeout)
        try:
            s.sendall(b"POST /v1/submissions HTTP/1.1\r\nHost: %s:%d\r\nContent-Length: %d\r\n\r\n%s"
                      % (self.host.encode(), self.port, declared, b"t" * sent))
            started = time.monotonic()
            while time.monotonic() - started < timeout:
                if select.select([s], [], [], every or timeout)[0]:
                    return time.monotonic() - started  # an answer or the end of the connection
                if every:
                    try:
                        s.sendall(b"t")
                    except OSError:
                        return time.monotonic() - started
            return None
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
    """`tipsnake-hall serve` on a port of 127.0.0.1 the system picks."""

    def __init__(self, processes, program, data, database, name="serve", options=()):
        self.processes, self.program, self.data = processes, program, data
        self.database, self.name, self.options = database, name, list(options)
        self.process = None
        self.client = None

    def start(self, timeout=60):
        """Starts it on a port the system picks and returns once it answers there; the port is
        the one its "listening on http://HOST:PORT/" line names."""
        home = os.path.join(self.processes.folder, self.name + "-home")
        env = dict(os.environ, HOME=home, XDG_DATA_HOME=os.path.join(home, "data"),
                   XDG_CONFIG_HOME=os.path.join(home, "config"), XDG_CACHE_HOME=os.path.join(home, "cache"),
                   XDG_STATE_HOME=os.path.join(home, "state"))
        argv = [self.program, "serve", "--listen", "127.0.0.1:0", "--database", self.database,
                "--data", self.data] + self.options
        self.process = self.processes.start(self.name, argv, stdout=subprocess.PIPE, env=env)
        listening = {}
        told = threading.Event()

        def read(out):  # its standard output into its log, the listening line noted
            with open(self.processes.log(self.name), "ab") as log:
                for line in out:
                    log.write(line)
                    log.flush()
                    m = re.search(rb"listening on http://[0-9.]+:(\d+)/", line)
                    if m and not told.is_set():
                        listening["port"] = int(m.group(1))
                        told.set()
            told.set()

        threading.Thread(target=read, args=(self.process.stdout,), daemon=True).start()
        if not told.wait(timeout) or "port" not in listening:
            self.processes.stop(self.process)
            with open(self.processes.log(self.name), "rb") as f:
                log = f.read().decode(errors="replace")
            raise RuntimeError("%s did not say where it listens (exit code %r):\n%s" % (self.name, self.process.returncode, log))
        self.client = Client("127.0.0.1", listening["port"])
        wait_for(self.client.answers, timeout, "%s to answer on port %d" % (self.name, listening["port"]))
        return self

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


def session_id(data):
    return hashlib.sha256(data).hexdigest()
