#!/usr/bin/env python3
"""tipsnake-hall on the player's side: `runs` lists the kept runs of a private XDG_STATE_HOME
(a damaged file skipped with one line), `send` sends the best unsent one or the one named and
marks it sent on the hall's verdict, the hall's address comes from --to or the settings file's
`hall = URL`, a hall that is down, slow or answers nonsense gives one line and leaves the run
unsent, and `watch` fetches an entry's session, checks it and replays it (in tipsnake-headless,
so no window is needed), its temporary file removed afterwards."""

import hashlib
import os
import shutil
import socketserver
import threading

import hall_processes as hp
import hall_server as hs
import hall_sessions as sessions

# The kept runs, oldest first, as the game names them (RUN.session, RUN the time it began, with
# "_hard-PROMILLE" for its best Hard game), and the kept session each is a copy of.
KEPT = [
    ("2027-01-04_10-00-00_hard-0", "hard_game.session"),
    ("2027-01-04_11-00-00_hard-0.7", "a_game_with_drinks.session"),
    ("2027-01-04_12-00-00", None),  # recorded here: two Easy games
    ("2027-01-04_13-00-00_hard-0", "ten_minutes_of_hard_games.session"),
]
DAMAGED = "2027-01-04_14-00-00.session"
LATER = ("2027-01-05_09-00-00_hard-0", "desktop_every_screen.session")


class Misbehaving(socketserver.ThreadingTCPServer):
    """An HTTP server on a free port of 127.0.0.1 that answers every request as `answer` says:
    the bytes to send back, or None to say nothing until the test ends."""

    daemon_threads = True
    allow_reuse_address = True

    def __init__(self):
        self.answer = lambda method, path: b""
        self.ended = threading.Event()
        server = self

        class Handler(socketserver.StreamRequestHandler):
            def handle(self):
                head = b""
                while b"\r\n\r\n" not in head and len(head) < 65536:
                    part = self.request.recv(4096)
                    if not part:
                        return
                    head += part
                head, body = head.split(b"\r\n\r\n", 1)
                lines = head.decode("latin-1").split("\r\n")
                length = 0
                for line in lines[1:]:
                    if line.lower().startswith("content-length:"):
                        length = int(line.split(":", 1)[1])
                while len(body) < length:
                    part = self.request.recv(65536)
                    if not part:
                        return
                    body += part
                method, path = lines[0].split(" ")[:2]
                reply = server.answer(method, path)
                if reply is None:
                    server.ended.wait(60)
                    return
                self.request.sendall(reply)

        super().__init__(("127.0.0.1", 0), Handler)
        threading.Thread(target=self.serve_forever, daemon=True).start()

    @property
    def url(self):
        return "http://127.0.0.1:%d" % self.server_address[1]

    def end(self):
        self.ended.set()
        self.shutdown()
        self.server_close()


def http(status, body, content_type="text/html", headers=""):
    return (b"HTTP/1.1 %d Whatever\r\nContent-Type: %s\r\nContent-Length: %d\r\n%sConnection: close\r\n\r\n"
            % (status, content_type.encode(), len(body), headers.encode())) + body


def body(processes, f):
    a = hp.program_arguments()
    folder = processes.folder
    home = os.path.join(folder, "home")
    state, config, tmp = (os.path.join(folder, n) for n in ("state", "config", "tmp"))
    kept = os.path.join(state, "tipsnake", "sessions")
    for path in (home, config, tmp, kept):
        os.makedirs(path)
    env = dict(os.environ, HOME=home, XDG_STATE_HOME=state, XDG_CONFIG_HOME=config, TMPDIR=tmp)
    for run, source in KEPT:
        path = os.path.join(kept, run + ".session")
        if source:
            shutil.copyfile(os.path.join(a.sessions, source), path)
        else:
            sessions.record(path, a.headless, a.data, easy=True, games=2)
    with open(os.path.join(kept, DAMAGED), "wb") as out:
        out.write(sessions.noise())
    settings = os.path.join(config, "tipsnake", "settings")

    def hall(*argv, timeout=300):
        done = hp.run_command([a.hall] + list(argv), timeout=timeout, env=env)
        done.out = done.stdout.decode("utf-8", errors="replace")
        done.err = done.stderr.decode("utf-8", errors="replace")
        done.said = done.err.strip().splitlines()
        return done

    def listed():
        """{number: the rest of its line} of `runs`."""
        shown = hall("runs")
        f.equal(shown.returncode, 0, "runs: the exit code (%s)" % shown.err)
        rows = {}
        for line in shown.out.splitlines()[1:]:
            number, rest = line.strip().split(".", 1)
            rows[int(number)] = rest
        return rows

    def one_line(done, code, words, what):
        f.equal(done.returncode, code, what + ": the exit code (%s)" % done.err)
        f.check(len(done.said) == 1 and words in done.said[0], what + ": one line saying %r: %r" % (words, done.said))
        f.check("\x1b" not in done.err and "\x07" not in done.err, what + ": no control character: %r" % done.err)

    # runs: every kept run in its line, the damaged file skipped with one.
    shown = hall("runs")
    f.equal(shown.returncode, 0, "runs: the exit code (%s)" % shown.err)
    f.check(len(shown.said) == 1 and DAMAGED in shown.said[0], "runs: one line for the damaged file: %r" % shown.said)
    rows = listed()
    f.equal(sorted(rows), [1, 2, 3, 4], "runs: the numbers (%s)" % shown.out)
    f.check(all("not sent" in line for line in rows.values()), "runs: nothing is sent yet: %r" % rows)
    f.check("best Hard 0.7 promille" in rows.get(2, ""), "runs: run 2's best: %r" % rows.get(2))
    f.check("no Hard game" in rows.get(3, ""), "runs: run 3 has no Hard game: %r" % rows.get(3))
    f.check("2027-01-04 13:00" in rows.get(4, "") and "9 games" in rows.get(4, ""), "runs: run 4: %r" % rows.get(4))
    f.check("2 games" in rows.get(3, ""), "runs: run 3's games: %r" % rows.get(3))

    # No hall's address anywhere: one line, the usage exit code; a bad one in the file is named.
    one_line(hall("send"), 64, "hall = URL", "send without an address")
    one_line(hall("watch", "0" * 64), 64, "hall = URL", "watch without an address")
    os.makedirs(os.path.dirname(settings))
    with open(settings, "w") as out:
        out.write("hall = ftp://example.org\n")
    refused = hall("send")
    f.equal(refused.returncode, 64, "send with a bad hall line: the exit code")
    f.check(len(refused.said) == 2 and "settings:1: hall takes" in refused.said[0], "the bad line is named: %r" % refused.said)
    one_line(hall("send", "--to", "ftp://example.org"), 64, "--to takes", "send --to a bad address")

    server = hs.sqlite_server(processes, a)
    with open(settings, "w") as out:
        out.write("# the hall\nhall = %s/\n" % server.client.url)

    # send: the best unsent run (the settings file's hall), then the next best, then by name.
    sent = hall("send")
    f.equal(sent.returncode, 0, "send: the exit code (%s)" % sent.err)
    f.check("Sending run 2 " in sent.out and "accepted" in sent.out and "Run 2 is marked as sent" in sent.out,
            "send takes the best unsent run, run 2: %s" % sent.out)
    rows = listed()
    f.check("not sent" not in rows.get(2, "") and "sent" in rows.get(2, ""), "run 2 is listed sent: %r" % rows.get(2))
    sent = hall("send", "--to", server.client.url)
    f.check(sent.returncode == 0 and "Sending run 1 " in sent.out, "a second send takes run 1: %s %s" % (sent.out, sent.err))
    sent = hall("send", "4")
    f.check(sent.returncode == 0 and "Sending run 4 " in sent.out, "send 4: %s %s" % (sent.out, sent.err))
    sent = hall("send", KEPT[2][0])
    f.check(sent.returncode == 0 and "Sending run 3 " in sent.out and "no entry" in sent.out,
            "send by name: %s %s" % (sent.out, sent.err))
    nothing = hall("send")
    f.check(nothing.returncode == 0 and "sent already" in nothing.out, "nothing left to send: %s" % nothing.out)
    f.check(all("not sent" not in line for line in listed().values()), "every run is listed sent")
    one_line(hall("send", "7"), 64, "no kept run 7", "send 7")
    # A file by its path, as before; it is no kept run, nothing is marked.
    path = os.path.join(a.sessions, "manual.session")
    sent = hall("send", path)
    f.check(sent.returncode == 0 and "accepted" in sent.out, "send FILE: %s %s" % (sent.out, sent.err))

    # A hall that is down: one line, the run stays unsent, and is sent once a hall answers.
    run, source = LATER
    shutil.copyfile(os.path.join(a.sessions, source), os.path.join(kept, run + ".session"))
    server.stop()
    down = hall("send")
    one_line(down, 2, "cannot reach the hall", "send to a hall that is down")
    f.check("Sending run 5 " in down.out, "the run it tried: %s" % down.out)
    f.check("not sent" in listed().get(5, ""), "run 5 is still unsent")

    # Halls that answer nonsense, fail, or are slow: one line each, the run still unsent.
    odd = Misbehaving()
    try:
        sid = "ab" * 32
        cases = [
            ("not HTTP", lambda m, p: b"\x1b[2J\x07nonsense\r\n\r\n", 2, "cannot reach the hall"),
            ("a failure", lambda m, p: http(500, b"<html>\x1b[31mdown</html>"), 2, "the server answered 500"),
            ("a refusal with control characters",
             lambda m, p: http(400, b'{"detail": "no \\u001b[2J\\u0007 way"}', "application/problem+json"), 2, "no ?[2J? way"),
            ("a page instead of the verdict",
             lambda m, p: http(202, b"{}", "application/json", "Location: /v1/submissions/%s\r\n" % sid)
             if m == "POST" else http(200, b"<html>hello</html>"), 2, "makes no sense"),
            ("no answer", lambda m, p: None, 2, "cannot reach the hall"),
        ]
        for what, answer, code, words in cases:
            odd.answer = answer
            one_line(hall("send", "--to", odd.url, "--timeout", "2"), code, words, "send to " + what)
        f.check("not sent" in listed().get(5, ""), "run 5 is unsent after the odd halls")

        server = hs.sqlite_server(processes, a, name="again")
        sent = hall("send", "--to", server.client.url)
        f.check(sent.returncode == 0 and "Sending run 5 " in sent.out and "Run 5 is marked as sent" in sent.out,
                "run 5 is sent once a hall answers: %s %s" % (sent.out, sent.err))

        # watch: an entry's session replayed to its end (the recorded run's exit code, 0), its
        # temporary file gone.
        with open(os.path.join(a.sessions, KEPT[3][1]), "rb") as session:
            ten = session.read()
        sent = hall("send", os.path.join(kept, KEPT[3][0] + ".session"), "--to", server.client.url)
        f.equal(sent.returncode, 0, "the entry to watch is sent (%s)" % sent.err)
        entry = hashlib.sha256(ten).hexdigest()
        watched = hall("watch", entry, "--from", server.client.url, "--viewer", a.headless)
        f.equal(watched.returncode, 0, "watch: the exit code (%s %s)" % (watched.out, watched.err))
        f.check("replayed " + tmp in watched.out and "exit code 0" in watched.out,
                "watch replays the entry from a temporary file: %s" % watched.out)
        f.equal(os.listdir(tmp), [], "watch leaves no file behind")
        one_line(hall("watch", "xyz", "--from", server.client.url), 64, "64 digits", "watch of a bad id")
        one_line(hall("watch", entry.upper(), "--from", server.client.url), 64, "64 digits",
                 "watch of an id in capitals")
        one_line(hall("watch", "0" * 64, "--from", server.client.url), 2, "has no submission", "watch of a missing entry")

        # A hall that sends what is not the entry's session, or too much of it, or a session the
        # replay finds different: each said, and the replay's exit code passed on.
        noise = sessions.noise()
        differs = sessions.changed_key(ten)
        cases = [
            ("other bytes", hashlib.sha256(b"other").hexdigest(), http(200, noise, "application/octet-stream"), 2,
             "another session"),
            ("noise", hashlib.sha256(noise).hexdigest(), http(200, noise, "application/octet-stream"), 2,
             "not a session file"),
            ("5 MiB", "cd" * 32, http(200, b"x" * (5 << 20), "application/octet-stream"), 2, "larger than 4 MiB"),
            ("a failure", "cd" * 32, http(503, b"<html>busy</html>"), 2, "the server answered 503"),
        ]
        for what, wanted, reply, code, words in cases:
            odd.answer = lambda m, p, reply=reply: reply
            one_line(hall("watch", wanted, "--from", odd.url, "--viewer", a.headless), code, words, "watch of " + what)
        odd.answer = lambda m, p: http(200, differs, "application/octet-stream")
        replayed = hall("watch", hashlib.sha256(differs).hexdigest(), "--from", odd.url, "--viewer", a.headless)
        f.equal(replayed.returncode, 66, "watch passes the replay's exit code on (%s)" % replayed.err)
        f.equal(os.listdir(tmp), [], "no file is left behind by the watches")
    finally:
        odd.end()
        server.stop()


if __name__ == "__main__":
    hp.main_of(body)
