"""The page and the hall of fame, in a headless Chromium: the page served by `tipsnake-hall serve
--page` plays a Hard game by keys to its name entry; the page offers to send the run, sends it,
and shows the hall's verdict with the rank; the hall lists the entry with the typed name; after a
reload (the run ended as a closed tab ends it) the run is still kept, marked sent. Then the page
from another server, whose settings name the hall: with nothing at the hall's address, a server
answering 500 with HTML and one refusing with a problem, the page shows one message each, as
text, and the run stays kept and can be sent again; sent again to the hall, across origins, it
is accepted.

Usage: page_hall_test.py TIPSNAKE-HEADLESS TIPSNAKE-HALL PAGE-FOLDER SCRATCH"""
import functools
import http.server
import json
import os
import shutil
import subprocess
import sys
import threading

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "hall"))
from devtools_client import Browser, DevToolsError  # noqa: E402
from hall_processes import Processes  # noqa: E402
from hall_server import NO_RATE_LIMITS, HallServer, free_port, hall_rows  # noqa: E402
from page_test import DATA_FILES, PINNED_TIME, TABLE, PageRun, read_indexed_png  # noqa: E402

VERDICT = "document.getElementById('run-verdict').textContent"
BUTTON_SHOWN = "(function(b) { return b && !b.hidden && !b.disabled; })(document.getElementById('send-run'))"
VERDICT_TIMEOUT = 300  # a replay on a loaded machine
KEPT = ("tipsnakeRuns.kept().then(function(runs) { return JSON.stringify(runs.map(function(r) {"
        " return {id: r.id, bestHard: r.bestHard, enteredTable: r.enteredTable, ended: r.ended, sent: r.sent,"
        " head: r.text.slice(0, 18), stops: r.text.split('\\n').filter(function(l) { return / stop$/.test(l); }).length,"
        " end: /\\nend \\d+ \\d+ 0\\nfinal-scores /.test(r.text)}; })); })")


class Stub(http.server.BaseHTTPRequestHandler):
    """A server that is no hall: it lets any page send to it, and answers as `self.server.answer`
    says."""

    def log_message(self, *args):
        pass

    def allow(self):
        self.send_header("Access-Control-Allow-Origin", "*")
        self.send_header("Access-Control-Allow-Headers", "Content-Type")

    def do_OPTIONS(self):
        self.send_response(204)
        self.allow()
        self.end_headers()

    def do_GET(self):
        self.do_POST()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self.rfile.read(length)
        status, kind, body = self.server.answer
        self.send_response(status)
        self.allow()
        self.send_header("Content-Type", kind)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)


def serve(handler):
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def play_hard_game_to_its_name(run):
    """From the menu: a Hard game (the menu's default) into the wall, the name "Ab"."""
    run.key("Enter")
    run.shows("playfield")
    run.key("Right")
    run.shows("result", rows=160)
    for name in ("A", "b", "Enter"):
        run.key(name)
    run.shows("halloffame")


def kept_runs(browser):
    return json.loads(browser.evaluate(KEPT, await_promise=True))


def check_sent_and_kept(browser, run, client):
    browser.wait_for(BUTTON_SHOWN, "the button that sends the run", 120)
    label = browser.evaluate("document.getElementById('send-run').textContent")
    if label != "Send to the hall of fame":
        raise DevToolsError(f"the button says {label!r}")
    browser.evaluate("document.getElementById('send-run').click()")
    said = browser.wait_for(f"(function(t) {{ return /^Accepted|rejected/.test(t) && t; }})({VERDICT})",
                            "the hall's verdict on the page", VERDICT_TIMEOUT)
    if not said.startswith("Accepted by the hall of fame: rank "):
        raise DevToolsError(f"the page says {said!r}")
    rank = int(said.rsplit(" ", 1)[1].rstrip("."))
    rows = hall_rows(client)
    names = [(i + 1, row["name"]) for i, row in enumerate(rows)]
    if (rank, "Ab") not in names:
        raise DevToolsError(f"the page says rank {rank}, the hall lists {names}")
    print(f"ok - the run sent from the page: \"{said}\", and the hall lists Ab there")
    # The tab closed mid-run: the run kept as a closed window ends it, marked sent.
    browser.command("Page.reload", ignoreCache=True)
    run.text_shows("Choose :", "the banner after the reload")
    sent = [r for r in kept_runs(browser) if r["sent"] and r["sent"]["state"] == "accepted"]
    if len(sent) != 1 or sent[0]["head"] != "tipsnake-session 1" or sent[0]["stops"] != 1 or not sent[0]["end"] \
            or sent[0]["bestHard"] != 0 or not sent[0]["enteredTable"] or sent[0]["sent"]["rank"] != rank:
        raise DevToolsError(f"after the reload the kept runs are {kept_runs(browser)}")
    print("ok - reloaded mid-run: the run is kept, ended as a closed tab ends it, marked sent with its rank")


def check_troubles(browser, run, stub):
    """The run of this page cannot be sent: each time one message, the button back, the run kept."""
    nobody = free_port()
    cases = [
        ("no server at the hall's address", None, "The hall of fame at http://127.0.0.1:%d cannot be reached." % nobody),
        ("a server answering 500 with HTML", (500, "text/html", b"<html><b>Internal</b> error</html>"),
         "answered something unexpected (HTTP 500)."),
        ("a server refusing with a problem", (429, "application/problem+json",
                                              json.dumps({"type": "/problems/too-many", "title": "Too many", "status": 429,
                                                          "detail": "<i>Wait</i> a minute."}).encode()),
         "refused the run: <i>Wait</i> a minute. The run is kept: send it again later."),
    ]
    for what, answer, words in cases:
        port = nobody
        if answer:
            stub.answer = answer
            port = stub.server_address[1]
        browser.evaluate(f"localStorage.setItem('tipsnake-hall', 'http://127.0.0.1:{port}')")
        browser.wait_for(BUTTON_SHOWN, "the button that sends the run", 120)
        browser.evaluate("document.getElementById('send-run').click()")
        said = browser.wait_for(f"(function(t) {{ return /kept/.test(t) && t; }})({VERDICT})", f"a message on {what}", 120)
        if words not in said or browser.evaluate("document.getElementById('run-verdict').children.length") != 0:
            raise DevToolsError(f"with {what} the page says {said!r}")
        browser.wait_for(BUTTON_SHOWN, f"the button back after {what}", 30)
        print(f"ok - {what}: \"{said}\"")
    mine = [r for r in kept_runs(browser) if r["enteredTable"] and not r["sent"]]
    if len(mine) != 1 or mine[0]["bestHard"] != 0:
        raise DevToolsError(f"the unsent run is not kept: {kept_runs(browser)}")
    browser.evaluate("document.getElementById('kept-runs').click()")
    listed = browser.wait_for("(function(t) { return /not sent/.test(t) && t; })(document.getElementById('runs').textContent)",
                              "the list of kept runs", 30)
    if "best Hard 0.0 promille" not in listed:
        raise DevToolsError(f"the list of kept runs says {listed!r}")
    print("ok - the run not sent is kept and listed with a button to send it")


def main():
    headless, hall_program, page, scratch = sys.argv[1:5]
    shutil.rmtree(scratch, ignore_errors=True)
    game, snapshots, served = (os.path.join(scratch, d) for d in ("game", "snapshots", "page"))
    os.makedirs(game)
    for name in DATA_FILES:
        shutil.copy(os.path.join(page, name), game)
    shutil.copytree(page, served)
    for path in (os.path.join(game, "zlgr22.hip"), os.path.join(served, "start.hip")):
        with open(path, "w", newline="") as f:
            f.write(TABLE)
    subprocess.run([headless, "--folder", game, "--output", snapshots, os.path.join(HERE, "page_screens.script")],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    references = {screen: read_indexed_png(os.path.join(snapshots, screen + ".png"))
                  for screen in ["banner", "title", "menu", "playfield", "result", "halloffame"]}

    processes = Processes(scratch)
    hall = HallServer(processes, hall_program, served, "sqlite:" + os.path.join(scratch, "hall.sqlite"),
                      options=["--page", served, "--workers", "1"] + NO_RATE_LIMITS)

    class Quiet(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    static = serve(functools.partial(Quiet, directory=served))
    stub = serve(Stub)
    failures = 0
    try:
        hall.start()
        hall_address = f"http://127.0.0.1:{hall.client.port}"
        with Browser() as browser:
            for domain in ("Runtime", "Page"):
                browser.command(domain + ".enable")
            query = f"?time={PINNED_TIME}&scores=start.hip"
            run = PageRun(browser, f"{hall_address}/page/{query}", references, scratch)
            run.load()
            play_hard_game_to_its_name(run)
            check_sent_and_kept(browser, run, hall.client)
            # Another server's page, whose settings name the hall.
            other = PageRun(browser, f"http://127.0.0.1:{static.server_address[1]}/{query}&hall={hall_address}",
                            references, scratch)
            other.load()
            play_hard_game_to_its_name(other)
            check_troubles(browser, other, stub)
            # The same run sent again, across origins, to the hall the settings name once more.
            browser.evaluate(f"localStorage.setItem('tipsnake-hall', '{hall_address}')")
            check_sent_and_kept(browser, other, hall.client)
            thrown = [e for e in browser.events if e["method"] == "Runtime.exceptionThrown"]
            if thrown:
                raise DevToolsError(f"the page threw: {thrown}")
    except (DevToolsError, AssertionError, RuntimeError, TimeoutError) as e:
        print(f"FAIL: {e}")
        processes.show_logs()
        failures = 1
    finally:
        static.shutdown()
        stub.shutdown()
        processes.stop_all()
    return failures


if __name__ == "__main__":
    sys.exit(main())
