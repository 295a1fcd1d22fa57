#!/usr/bin/env python3
"""The hall's "watch" link in the page: a `tipsnake-hall serve --page` of its own (a private SQLite
file, our data set, a free port) takes a recorded session of two Hard games; the link from the
hall's HTML page replays it in a headless Chromium with the bar moving, pauses it (the replay's
retrace and the picture hold) and plays on, runs it to its end at 8 times the recorded pace, and
the page shows each game's promille as the hall claims it and the verdict of the same frames. A
watch of an id the hall does not have, a session whose bytes are not the ones its id names, a
damaged session and one from another site are each told in a sentence on the page, and the
program does not start for them.

Usage: page_watch_test.py --hall PATH --headless PATH --data DIR --page DIR"""
import html
import os
import re
import shutil
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "hall"))
from devtools_client import Browser  # noqa: E402
from page_test import uncaught_errors  # noqa: E402
import hall_processes as hp  # noqa: E402
import hall_server as hs  # noqa: E402
import hall_sessions as sessions  # noqa: E402

NAMES = [b"Zo\x89", b"Ab"]
# Generous limits: CI may be a loaded machine with two cores.
LIMIT = 240
SAID = "document.getElementById('watch-said').textContent"
STATE = "tipsnakeWatch.state"
RETRACES_A_SECOND = 25175000 / 359200


def say(text):
    hp.say(text)


def watched_link(client, sid):
    """The "watch" link of the submission's first row in the hall's HTML page."""
    page = client.get("/")
    if page.status != 200:
        raise AssertionError("GET /: %r" % page)
    for row in re.findall(r"<tr>.*?</tr>", page.body.decode("utf-8"), re.S):
        link = re.search(r'<a href="([^"]*)">watch</a>', row)
        if link and sid in row:
            return html.unescape(link.group(1))
    raise AssertionError("the hall's page has no watch link for %s" % sid[:12])


def press(browser, code, key, vk, text=""):
    browser.command("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code,
                    windowsVirtualKeyCode=vk, text=text)
    browser.command("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk)


def click_pace(browser, rate):
    """Clicks the pace's button; the page's time of the click."""
    return browser.evaluate("document.querySelector('.watch-rate[data-rate=\"%s\"]').click(), performance.now()" % rate)


def pace_between(browser, since, until=None):
    """How fast the program's clock ran against the page's between two of the page's times: the
    frames drawn then, each with the program's time (in retraces) it was drawn at."""
    times, retraces = browser.evaluate("[tipsnakePage.frameTimes, tipsnakePage.frameRetraces]")
    shown = [(t, r) for t, r in zip(times, retraces) if t >= since and (until is None or t <= until)]
    if len(shown) < 2 or shown[-1][0] == shown[0][0]:
        raise AssertionError("too few frames drawn to tell the pace: %d" % len(shown))
    return (shown[-1][1] - shown[0][1]) / RETRACES_A_SECOND / ((shown[-1][0] - shown[0][0]) / 1000)


def not_started(browser, f, what):
    """The program never started: nothing drawn, nothing on its text screen."""
    shown = browser.evaluate("[tipsnakePage.frames, tipsnakePage.screenText, tipsnakePage.ended]")
    f.equal(shown, [0, "", False], what + ": the program has not started (frames, text, ended)")


def refused(browser, f, url, wanted, what):
    browser.command("Page.navigate", url=url)
    said = browser.wait_for("window.tipsnakeWatch && %s.refused" % STATE, what + ": the sentence on the page", LIMIT)
    f.check(wanted in said, "%s: the page says %r, wanted %r in it" % (what, said, wanted))
    f.equal(browser.evaluate(SAID), said, what + ": the sentence shown")
    not_started(browser, f, what)


def watch_to_the_end(browser, f, url, claims):
    browser.events.clear()
    browser.command("Page.navigate", url=url)
    total = browser.wait_for("window.tipsnakeWatch && %s.total" % STATE, "the replay's start", LIMIT)
    f.check("SHA-256 checked" in browser.evaluate(SAID), "the page says the bytes are checked: %r" % browser.evaluate(SAID))
    browser.wait_for("%s.retrace > 70" % STATE, "the replay's first second", LIMIT)
    bar = [browser.evaluate("document.getElementById('watch-progress').value")]

    # Space pauses: the replay's retrace and the picture hold, the bar says so; Space plays on.
    press(browser, "Space", " ", 32, " ")
    browser.wait_for("%s.paused && document.getElementById('watch-time').textContent.indexOf('paused') > 0" % STATE,
                     "the pause shown", LIMIT)
    # The program takes the pause at its next turn and tells where it stands.
    browser.wait_for("%s.pacesTaken === %s.pacesSent" % (STATE, STATE), "the pause taken by the program", LIMIT)
    held = browser.evaluate("[%s.retrace, tipsnakePage.frames]" % STATE)
    still = time.monotonic() + 2
    while time.monotonic() < still:
        now = browser.evaluate("[%s.retrace, tipsnakePage.frames]" % STATE)
        if not f.equal(now, held, "paused, the retrace and the frames drawn"):
            break
        time.sleep(0.1)
    press(browser, "Space", " ", 32, " ")
    browser.wait_for("%s.retrace > %d" % (STATE, held[0]), "the replay going on after the pause", LIMIT)
    bar.append(browser.evaluate("document.getElementById('watch-progress').value"))

    # Half the pace for a while, then 8 times to the end: the program's clock (by which the
    # replay waits) runs at that pace against the page's.
    halved = click_pace(browser, "0.5")
    browser.wait_for("tipsnakePage.frameTimes.filter(function(t) { return t > %f; }).length > 40" % (halved + 300),
                     "frames at half the pace", LIMIT)
    faster = click_pace(browser, "8")
    f.check(0.4 < pace_between(browser, halved + 300, faster) < 0.6, "at half the pace the program's clock runs at %.2f"
            % pace_between(browser, halved + 300, faster))
    deadline = time.monotonic() + LIMIT
    while not browser.evaluate("%s.verdict" % STATE):
        if time.monotonic() > deadline:
            raise AssertionError("waited %d s for the end of the replay at 8 times" % LIMIT)
        bar.append(browser.evaluate("document.getElementById('watch-progress').value"))
        time.sleep(0.2)
    eight = pace_between(browser, faster + 300)
    say("the program's clock at half the pace and at 8 times: %.2f, %.2f" % (pace_between(browser, halved + 300, faster), eight))
    f.check(6 < eight < 10, "at 8 times the program's clock runs at %.2f" % eight)
    bar.append(browser.evaluate("document.getElementById('watch-progress').value"))
    f.check(bar == sorted(bar) and len(set(bar)) >= 4, "the bar moves on: %r" % bar)
    f.equal(bar[-1], total, "the bar at the end")
    f.equal(browser.evaluate(SAID), "Verdict: the same frames as recorded, to the end of the run.", "the verdict")
    browser.wait_for("tipsnakePage.ended", "the program's end", LIMIT)
    f.equal(browser.evaluate("tipsnakePage.exitCode"), 0, "the replay's exit code")
    lines = browser.evaluate("Array.prototype.map.call(document.querySelectorAll('#watch-games li'), "
                             "function(li) { return li.textContent; })")
    wanted = ['Game %d: the replay ends it with %s promille, the hall claims %s promille for "%s".'
              % (e["game"], e["promille"], e["promille"], e["name"]) for e in claims]
    f.equal(lines, wanted, "the games on the page")
    errors = uncaught_errors(browser.events)
    f.check(not errors, "the page's console has errors during the watch: %r" % errors)


def body(processes, f):
    a = hp.program_arguments(("--page", "the page's folder (build/web/page)"))
    folder = processes.folder
    page = os.path.join(folder, "page")
    shutil.copytree(a.page, page)
    server = hs.sqlite_server(processes, a, options=["--page", page])
    client = server.client

    data = sessions.record(os.path.join(folder, "two.session"), a.headless, a.data, names=NAMES)
    sid = hs.session_id(data)
    f.equal(client.post_session(data).status, 202, "the POST")
    verdict = client.verdict(sid)
    f.equal(verdict["state"], "accepted", "the verdict (%r)" % verdict.get("reason"))
    claims = verdict.get("entries", [])
    f.equal([e["name"] for e in claims], [sessions.cp437(n) for n in NAMES], "the claimed names")
    link = watched_link(client, sid)
    f.equal(link, "/page/?replay=/v1/submissions/%s/session" % sid, "the watch link")

    # Beside the page, where the test puts them: the session with a key changed, under the
    # entry's id, and a session cut off in the middle.
    tampered = os.path.join(page, "v1", "submissions", sid)
    os.makedirs(tampered)
    with open(os.path.join(tampered, "session"), "wb") as out:
        out.write(sessions.changed_key(data))
    with open(os.path.join(page, "damaged.session"), "wb") as out:
        out.write(sessions.cut_off(data))

    with Browser(timeout=LIMIT) as browser:
        for domain in ("Runtime", "Page", "Log"):
            browser.command(domain + ".enable")
        watch_to_the_end(browser, f, client.url + link, claims)
        say("the watch link plays to its end with the hall's promille")
        unknown = "%064x" % (int(sid, 16) ^ 1)
        refused(browser, f, "%s/page/?replay=/v1/submissions/%s/session" % (client.url, unknown),
                "The hall has no entry of the id %s...: the link is wrong, or the entry is gone." % unknown[:16], "an unknown id")
        refused(browser, f, "%s/page/?replay=v1/submissions/%s/session" % (client.url, sid),
                "The session's bytes do not match its id", "bytes that are not the id's")
        refused(browser, f, "%s/page/?replay=http://127.0.0.1:%d/v1/submissions/%s/session" % (client.url, hs.free_port(), sid),
                "This page replays only sessions from its own site.", "another site")
        say("an unknown id, bytes that are not the id's and another site: said on the page")
        browser.command("Page.navigate", url=client.url + "/page/?replay=damaged.session")
        said = browser.wait_for("window.tipsnakeWatch && %s.verdict && %s" % (STATE, SAID), "the damaged session's sentence", LIMIT)
        f.check(said.startswith("The session cannot be replayed: line "), "a damaged session: the page says %r" % said)
        say("a damaged session: " + said)


if __name__ == "__main__":
    hp.main_of(body)
