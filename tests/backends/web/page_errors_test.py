"""Every reason the page's program stops, said on the page, and its start again: in a headless
Chromium driven over the DevTools protocol, a session that is not on the server, a damaged, an
empty and a cut-off one, a replay that differs from its recording (then watched again), a data
file missing from a copy of the page, the page opened from the disk, each with its sentence; the
game played to its farewell and started again by Enter with the table kept; ?args=--sound-card 2
asking no question and --scale square placing the picture so; the volume, the mute and the
scaling kept over a reload.

Usage: page_errors_test.py TIPSNAKE-HEADLESS PAGE-FOLDER SCRATCH"""
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "..", "hall"))
from devtools_client import Browser, DevToolsError  # noqa: E402
from page_hall_test import play_hard_game_to_its_name  # noqa: E402
from page_test import PINNED_TIME, REPLAYED, PageRun, prepare, uncaught_errors  # noqa: E402
import static_site  # noqa: E402
import hall_sessions as sessions  # noqa: E402

# Generous limits: CI may be a loaded machine with two cores.
LIMIT = 240
NOTICE = "document.getElementById('notice').textContent"
SAID = "document.getElementById('watch-said').textContent"
AGAIN = "document.getElementById('play-again')"
FILE_SENTENCE = "This page must be served by a web server: serve its folder with any web server, e.g. ./play --web."


def expect(condition, what):
    if not condition:
        raise DevToolsError(what)


def damaged(data):
    """The session with its first frame check's line garbled."""
    lines = data.split(b"\n")
    at = next(i for i, line in enumerate(lines) if b" frame " in line)
    lines[at] = lines[at].replace(b" frame ", b" frame x")
    return b"\n".join(lines)


def refused(browser, url, what):
    """The sentence the page says for a session the program never plays."""
    browser.command("Page.navigate", url=url)
    said = browser.wait_for("window.tipsnakeWatch && (tipsnakeWatch.state.refused || "
                            "(tipsnakeWatch.state.verdict === 'refused' && " + SAID + "))", what + ": the sentence", LIMIT)
    expect(browser.evaluate(SAID) == said, f"{what}: the page shows {browser.evaluate(SAID)!r}, not {said!r}")
    print(f"ok - {what}: {said}")
    return said


def sessions_told(browser, address):
    said = refused(browser, f"{address}/page/?replay=does-not-exist.session", "a session not on the server")
    expect(said == "There is no session at does-not-exist.session: check the name in the address.", said)
    advice = " is damaged, cut off or of another version: get it again from where it came."
    said = refused(browser, f"{address}/page/?replay=damaged.session", "a damaged session")
    expect(said.startswith("The session cannot be replayed: line ") and said.endswith("damaged.session" + advice), said)
    said = refused(browser, f"{address}/page/?replay=empty.session", "an empty session")
    expect(said == "The session cannot be replayed: the file is empty. empty.session" + advice, said)
    said = refused(browser, f"{address}/page/?replay=cut.session", "a cut-off session")
    expect("(it is cut off)" in said and said.endswith("cut.session" + advice), said)
    expect("/replay.session" not in said, "the page names the program's own copy of the session: " + said)

    # A replay that differs: its verdict, the end said, and "Watch again" replays it.
    browser.command("Page.navigate", url=f"{address}/page/?replay=differs.session")
    for start in (1, 2):
        browser.wait_for(f"window.tipsnakePage && tipsnakePage.starts === {start} && tipsnakePage.ended",
                         f"the end of the differing replay (start {start})", LIMIT)
        said = browser.evaluate(SAID)
        expect(said.startswith("Verdict: the replay differs from the recording at retrace "), said)
        notice = browser.evaluate(NOTICE)
        expect(notice == "The replay has ended: Watch again (or Enter) replays it.", notice)
        button = browser.evaluate(f"[{AGAIN}.hidden, {AGAIN}.textContent]")
        expect(button == [False, "Watch again"], f"the button after the replay: {button}")
        if start == 1:
            browser.evaluate(f"{AGAIN}.click()")
    print(f"ok - a differing replay: {said}; watched again, the same verdict")


def data_missing(browser, address):
    browser.command("Page.navigate", url=f"{address}/page-lacking-sprites/")
    notice = browser.wait_for(f"window.tipsnakePage && tipsnakePage.ended && {NOTICE}", "the end without the sprites", LIMIT)
    wanted = "The data file zt22spr.dat is missing on the server: put the game's data files beside index.html, then play again."
    expect(notice == wanted, f"without the sprites the page says {notice!r}")
    print(f"ok - a data file missing: {notice}")


def from_the_disk(browser, scratch):
    browser.command("Page.navigate", url="file://" + os.path.abspath(os.path.join(scratch, "page", "index.html")))
    notice = browser.wait_for(f"window.tipsnakePage && {NOTICE} !== 'Loading...' && {NOTICE}", "the page from the disk", LIMIT)
    expect(notice == FILE_SENTENCE, f"opened from the disk the page says {notice!r}")
    print(f"ok - the page opened from the disk: {notice}")


def played_again(browser, address, references, scratch):
    """A game into the wall with its row, the farewell, Enter: the banner again, the row kept."""
    run = PageRun(browser, f"{address}/page/?time={PINNED_TIME}&scores=start.hip", references, scratch)
    browser.events.clear()
    run.load()
    play_hard_game_to_its_name(run)
    rows = browser.wait_for("(function(){ var t = tipsnakePage.gameFile('zlgr22.hip'); return t && t.indexOf('Ab') >= 0 && t; })()",
                            "the new row in the high-score file", LIMIT)
    run.key("Enter")
    run.shows("menu")
    run.key("Escape")
    run.shows("exit")
    run.key("Enter")
    notice = browser.wait_for(f"tipsnakePage.ended && {NOTICE}", "the farewell", LIMIT)
    run.text_shows("Thanks for playing!", "the farewell")
    expect(notice == "The game has ended: Play again (or Enter) starts it anew.", notice)
    button = browser.evaluate(f"[{AGAIN}.hidden, {AGAIN}.textContent]")
    expect(button == [False, "Play again"], f"the button after the farewell: {button}")
    run.key("Enter")
    browser.wait_for("tipsnakePage.starts === 2", "the program started again", LIMIT)
    run.text_shows("Choose :", "the banner and the sound-card question again")
    run.shows("banner")
    expect(browser.evaluate(f"{AGAIN}.hidden"), "the button is still shown after the start")
    # The new worker's canvas is the picture's, or enlarged by whole numbers, as the first one was.
    canvas = json.loads(browser.wait_for("tipsnakePage.canvasSize && JSON.stringify(tipsnakePage.canvasSize)",
                                         "the new worker's canvas", LIMIT))
    expect(canvas["width"] % canvas["pictureWidth"] == 0 and canvas["height"] % canvas["pictureHeight"] == 0,
           f"played again, the canvas is {canvas}")
    again = browser.evaluate("tipsnakePage.gameFile('zlgr22.hip')")
    expect(again == rows, f"played again, the table is {again!r}, not {rows!r}")
    errors = uncaught_errors(browser.events)
    expect(not errors, "the page's console has errors: " + "; ".join(map(str, errors)))
    print("ok - after the farewell Enter plays again: the banner, the table kept, no error")


def arguments_taken(browser, address):
    browser.command("Page.navigate", url=f"{address}/page/?args=--sound-card%202%20--scale%20square")
    # Nothing typed: the title comes only when the question is answered from the address.
    browser.wait_for("window.tipsnakePage && tipsnakePage.mode === 0x13 && tipsnakePage.frames > 0",
                     "the title without the question answered by a key", LIMIT)
    shown = browser.evaluate("JSON.stringify(tipsnakePage.shownAt)")
    size = json.loads(shown)
    expect(abs(size["width"] * 10 - size["height"] * 16) <= 16, f"--scale square shows the picture at {shown}, not 16:10")
    expect(browser.evaluate("document.getElementById('scale').textContent") == "Scale: square", "the scale button")
    # The worker's canvas stays the picture enlarged by whole numbers; the browser shows it at 16:10.
    canvas = json.loads(browser.wait_for("tipsnakePage.canvasSize && tipsnakePage.canvasSize.pictureWidth === 320 && "
                                         "JSON.stringify(tipsnakePage.canvasSize)", "the title's canvas", LIMIT))
    expect(canvas["width"] % 320 == 0 and canvas["height"] % 200 == 0, f"--scale square: the canvas is {canvas}")
    print(f"ok - ?args=--sound-card 2 --scale square: no question, the picture at {shown}")


def settings_kept(browser, address):
    browser.command("Page.navigate", url=f"{address}/page/")
    browser.wait_for("window.tipsnakeSettings && window.tipsnakePage && tipsnakePage.screenText.indexOf('Choose :') >= 0", "the banner", LIMIT)
    browser.evaluate("(function() { var v = document.getElementById('volume'); v.value = 40;"
                     " v.dispatchEvent(new Event('input')); document.getElementById('mute').click();"
                     " document.getElementById('scale').click(); })()")
    browser.command("Page.reload", ignoreCache=True)
    browser.wait_for("window.tipsnakeSettings && window.tipsnakePage && tipsnakePage.screenText.indexOf('Choose :') >= 0", "the banner again", LIMIT)
    kept = browser.evaluate("[tipsnakeSettings.state.volume, tipsnakeSettings.state.muted, tipsnakeSettings.gain(),"
                            " document.getElementById('volume').value, document.getElementById('mute').textContent,"
                            " document.getElementById('scale').textContent, JSON.stringify(tipsnakePage.shownAt)]")
    expect(kept[:6] == [0.4, True, 0, "40", "Muted", "Scale: integer"], f"after the reload the settings are {kept}")
    size = json.loads(kept[6])
    expect(size["width"] % 720 == 0 and size["height"] * 4 == size["width"] * 3, f"integer in the text mode: {kept[6]}")
    print(f"ok - the volume, the mute and the scaling kept over a reload: {kept}")


def main():
    headless, page, scratch = sys.argv[1:4]
    references, served = prepare(headless, page, scratch)
    with open(REPLAYED, "rb") as f:
        recorded = f.read()
    # Cut off at the end of a line in its middle, as a copy that stopped short leaves it.
    cut = recorded[:recorded.rindex(b"\n", 0, len(recorded) // 2) + 1]
    for name, data in (("damaged", damaged(recorded)), ("empty", b""), ("cut", cut),
                       ("differs", sessions.changed_frame(recorded))):
        with open(os.path.join(served, name + ".session"), "wb") as f:
            f.write(data)
    lacking = os.path.join(scratch, "page-lacking-sprites")
    shutil.copytree(served, lacking)
    os.remove(os.path.join(lacking, "zt22spr.dat"))
    server = static_site.serve(scratch)
    failures = 0
    try:
        with Browser(timeout=LIMIT) as browser:
            for domain in ("Runtime", "Page", "Log"):
                browser.command(domain + ".enable")
            browser.command("Emulation.setDeviceMetricsOverride", width=1100, height=800, deviceScaleFactor=1, mobile=False)
            address = f"http://127.0.0.1:{server.server_address[1]}"
            sessions_told(browser, address)
            data_missing(browser, address)
            from_the_disk(browser, scratch)
            played_again(browser, address, references, scratch)
            arguments_taken(browser, address)
            settings_kept(browser, address)
    except DevToolsError as e:
        print(f"FAIL: {e}")
        failures = 1
    finally:
        server.shutdown()
    return failures


if __name__ == "__main__":
    sys.exit(main())
