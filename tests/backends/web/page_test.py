"""The page in a headless Chromium, driven over the DevTools protocol: the banner on the text
screen, the sound-card answer typed, the intro, a game into the wall, the name entry, the hall of
fame with the new row; the page reloaded with the row still in the browser's storage; the exit
screen and the farewell. Then the page on a server that lacks a data file shows the program's
own message, a page folder holding the data files as a DOS disk lists them (in capitals) plays,
a recorded session (tests/session/sessions/) replays in the page with the same frame checksums,
and a browser that refuses storage plays on and is told so. At chosen moments the canvas must
show exactly what tipsnake-headless snapshots of the same screens show (the time of day, which
seeds the random numbers, pinned for both), and the page's console must have no uncaught error.

Usage: page_test.py TIPSNAKE-HEADLESS PAGE-FOLDER SCRATCH"""
import base64
import json
import os
import shutil
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools_client import Browser, DevToolsError  # noqa: E402
import static_site  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
DATA_FILES = ["zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat", "ZUVURI.SFX", "zlgr22.doc"]
# A table with a row below nothing, so a game without a drink still earns the name entry.
TABLE = "".join(f"{p:6.2f}\r\n" for p in [5, 4.5, 4, 3.5, 3, 2.5, 2, 1.5, 1, -0.5]) + "Nimbo\r\n" * 10
PINNED_TIME = "12:00:00.00"  # tipsnake-headless's time of day
SCREEN_TIMEOUT = 60
REPLAYED = os.path.join(HERE, "..", "..", "session", "sessions", "hard_game.session")


def read_indexed_png(path):
    """The RGBA bytes of an 8-bit palette PNG, as tipsnake-headless writes them."""
    with open(path, "rb") as f:
        data = f.read()
    pos, chunks = 8, {}
    idat = b""
    while pos < len(data):
        n, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + n]
        pos += 12 + n
        if kind == b"IDAT":
            idat += body
        else:
            chunks[kind] = body
    width, height, depth, colour = struct.unpack(">IIBB", chunks[b"IHDR"][:10])
    if depth != 8 or colour != 3:
        raise ValueError(f"{path}: not an 8-bit palette image")
    palette = chunks[b"PLTE"]
    raw = zlib.decompress(idat)
    rows, previous = [], bytearray(width)
    for y in range(height):
        kind, line = raw[y * (width + 1)], bytearray(raw[y * (width + 1) + 1:(y + 1) * (width + 1)])
        for x in range(width):
            left = line[x - 1] if x else 0
            up, corner = previous[x], previous[x - 1] if x else 0
            if kind == 1:
                line[x] = (line[x] + left) & 255
            elif kind == 2:
                line[x] = (line[x] + up) & 255
            elif kind == 3:
                line[x] = (line[x] + (left + up) // 2) & 255
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                line[x] = (line[x] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 255
        rows.append(bytes(line))
        previous = line
    rgba = bytearray()
    for line in rows:
        for i in line:
            rgba += palette[3 * i:3 * i + 3] + b"\xff"
    return width, height, bytes(rgba)


# Resolves when the canvas shows exactly the given picture, checked at every frame the page draws.
SHOWS_PICTURE = """
(function(width, height, expected, limit, rows) {
  var want = Uint8Array.from(atob(expected), function(c) { return c.charCodeAt(0); });
  var started = performance.now(), lastFrames = -1;
  return new Promise(function(resolve) {
    (function look() {
      var canvas = tipsnakePage.picture();
      if (canvas && tipsnakePage.frames !== lastFrames && canvas.width === width && canvas.height === height) {
        var context = canvas.getContext('2d');
        lastFrames = tipsnakePage.frames;
        var got = context.getImageData(0, 0, width, rows).data, same = true;
        for (var i = 0; i < got.length; ++i) if (got[i] !== want[i]) { same = false; break; }
        if (same) return resolve('shown');
      }
      if (performance.now() - started > limit) {
        return resolve('not shown: the picture is ' + (canvas ? canvas.width + 'x' + canvas.height : 'not there'));
      }
      setTimeout(look, 2);
    })();
  });
})"""

# Resolves to 'sharp' when a screenshot of the page (a PNG, base64) shows the picture (RGBA,
# base64) on the canvas's place as the window's sharp scaling draws it: enlarged by whole numbers
# (the smallest that reach the shown size, at most 8) without blurring, then linearly filtered to
# the shown size. Each screen pixel is worked out so and compared, within the browser's rounding
# of the filter's weights (a tenth of the full range); a plain enlargement (uneven pixels) or a
# plain linear one (blurred pixels) differs.
SHOWN_SHARPLY = """
(function(screenshot, width, height, expected) {
  var want = Uint8Array.from(atob(expected), function(c) { return c.charCodeAt(0); });
  return new Promise(function(resolve) {
    var image = new Image();
    image.onload = function() {
      var shot = document.createElement('canvas');
      shot.width = image.width;
      shot.height = image.height;
      var context = shot.getContext('2d');
      context.drawImage(image, 0, 0);
      var ratio = window.devicePixelRatio || 1, box = document.getElementById('canvas').getBoundingClientRect();
      var left = Math.round(box.left * ratio), top = Math.round(box.top * ratio);
      var across = Math.round(box.width * ratio), down = Math.round(box.height * ratio);
      var got = context.getImageData(left, top, across, down).data;
      // Where screen pixel d samples the picture: its two picture pixels and the second's weight.
      var taps = function(shown, source) {
        var times = Math.min(8, Math.max(1, Math.ceil(shown / source))), list = [];
        for (var d = 0; d < shown; ++d) {
          var at = Math.max(0, (d + 0.5) * source * times / shown - 0.5), first = Math.floor(at);
          var second = Math.min(first + 1, source * times - 1);
          list.push([Math.min(Math.floor(first / times), source - 1), Math.floor(second / times), at - first]);
        }
        return list;
      };
      var xs = taps(across, width), ys = taps(down, height), wrong = 0, first = null;
      for (var y = 0; y < down; ++y) {
        var ty = ys[y];
        for (var x = 0; x < across; ++x) {
          var tx = xs[x], at = (y * across + x) * 4;
          for (var c = 0; c < 3; ++c) {
            var p = function(px, py) { return want[(py * width + px) * 4 + c]; };
            var top_ = p(tx[0], ty[0]) * (1 - tx[2]) + p(tx[1], ty[0]) * tx[2];
            var bottom = p(tx[0], ty[1]) * (1 - tx[2]) + p(tx[1], ty[1]) * tx[2];
            var value = top_ * (1 - ty[2]) + bottom * ty[2];
            if (Math.abs(got[at + c] - value) > 24) {
              if (!first) first = 'screen pixel ' + x + ',' + y + ' of the shown ' + across + 'x' + down + ' is ' +
                                  Array.from(got.slice(at, at + 3)) + ', not about ' + Math.round(value) + ' in channel ' + c;
              wrong++;
              break;
            }
          }
        }
      }
      resolve(wrong ? wrong + ' screen pixels differ; the first: ' + first : 'sharp');
    };
    image.onerror = function() { resolve('the screenshot did not load'); };
    image.src = 'data:image/png;base64,' + screenshot;
  });
})"""

KEYS = {
    "Enter": ("Enter", "Enter", 13, "\r"), "Escape": ("Escape", "Escape", 27, ""),
    "Right": ("ArrowRight", "ArrowRight", 39, ""), "0": ("0", "Digit0", 48, "0"),
    "A": ("A", "KeyA", 65, "A"), "b": ("b", "KeyB", 66, "b"), "Backspace": ("Backspace", "Backspace", 8, ""),
}
TYPEMATIC_DELAY_MS = 500  # the PC keyboard's, before a held key repeats
# The zeros typed on the sound-card question's line.
ZEROS_TYPED = "(function() { var m = /Choose :[ ]*(0*)[ ]*\\n/.exec(tipsnakePage.screenText); return m ? m[1].length : -1; })()"


class PageRun:
    def __init__(self, browser, url, references, scratch):
        self.browser, self.url, self.references, self.scratch = browser, url, references, scratch

    def key(self, name):
        key, code, vk, text = KEYS[name]
        modifiers = 8 if name == "A" else 0
        self.browser.command("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code,
                             windowsVirtualKeyCode=vk, text=text, modifiers=modifiers)
        self.browser.command("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk,
                             modifiers=modifiers)

    def shows(self, screen, rows=None, timeout=None):
        """Waits for the canvas to show the screen as the test machine does (its top `rows` rows
        only, where an animation goes on below them)."""
        width, height, rgba = self.references[screen]
        rows = rows or height
        timeout = timeout or SCREEN_TIMEOUT
        expected = base64.b64encode(rgba[:width * rows * 4]).decode()
        expression = f"{SHOWS_PICTURE}({width}, {height}, {json.dumps(expected)}, {timeout * 1000}, {rows})"
        result = self.browser.evaluate(expression, await_promise=True)
        if result != "shown":
            # What the canvas showed instead, beside the test's other files.
            shown = self.browser.evaluate("tipsnakePage.picture() && tipsnakePage.picture().toDataURL('image/png')")
            path = os.path.join(self.scratch, f"{screen}-in-the-page.png")
            if shown:
                with open(path, "wb") as f:
                    f.write(base64.b64decode(shown.split(",", 1)[1]))
            result += f" (it shows {path})"
            raise DevToolsError(f"waited {timeout} s for the canvas to show {screen} as tipsnake-headless does; {result}")

    def shown_sharply(self, screen):
        """The screen as a player sees it: the page's screenshot has the picture where the canvas
        is, at 4:3, scaled sharply."""
        width, height, rgba = self.references[screen]
        expected = json.dumps(base64.b64encode(rgba).decode())
        # The compositor shows the worker's latest frame a little after the worker drew it, so
        # screenshots are taken until one shows it.
        deadline = time.monotonic() + SCREEN_TIMEOUT
        while True:
            shot = self.browser.command("Page.captureScreenshot", format="png")["data"]
            result = self.browser.evaluate(f"{SHOWN_SHARPLY}({json.dumps(shot)}, {width}, {height}, {expected})",
                                           await_promise=True)
            if result == "sharp" or time.monotonic() > deadline:
                break
            time.sleep(0.2)
        if result != "sharp":
            path = os.path.join(self.scratch, f"{screen}-screenshot.png")
            with open(path, "wb") as f:
                f.write(base64.b64decode(shot))
            raise DevToolsError(f"for {SCREEN_TIMEOUT} s no screenshot of the page showed {screen} scaled sharply: "
                                f"{result} (the last is {path})")
        shown = self.browser.evaluate("JSON.stringify(tipsnakePage.shownAt)")
        size = json.loads(shown)
        if abs(size["width"] * 3 - size["height"] * 4) > 4:
            raise DevToolsError(f"the picture is shown at {shown}, not at 4:3")

    def text_shows(self, words, what):
        self.browser.wait_for(f"window.tipsnakePage && tipsnakePage.screenText.indexOf({json.dumps(words)}) >= 0",
                              f"{what} (\"{words}\") on the text screen", SCREEN_TIMEOUT)

    def hold_zero(self):
        """Holds 0 down on the sound-card question while the browser's own repeats come at once:
        the second 0 must come from the PC's typematic, half a second after the press; then the
        release, and the zeros taken back."""
        key, code, vk, text = KEYS["0"]
        pressed = self.browser.evaluate("performance.now()")
        self.browser.command("Input.dispatchKeyEvent", type="keyDown", key=key, code=code, windowsVirtualKeyCode=vk, text=text)
        for _ in range(5):
            self.browser.command("Input.dispatchKeyEvent", type="keyDown", key=key, code=code, windowsVirtualKeyCode=vk,
                                 text=text, autoRepeat=True)
        self.browser.wait_for(f"{ZEROS_TYPED} >= 2", "a held 0 repeated on the typed line", SCREEN_TIMEOUT)
        repeated = self.browser.evaluate("performance.now()")
        if repeated - pressed < TYPEMATIC_DELAY_MS:
            raise DevToolsError(f"a held key typed again {repeated - pressed:.0f} ms after its press: the browser's "
                                f"repeats were taken, not the typematic's after {TYPEMATIC_DELAY_MS} ms")
        self.browser.command("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk)
        # Each key event is taken in its order, so the repeats have ended before the first Backspace.
        for _ in range(16):
            self.key("Backspace")
        self.browser.wait_for(f"{ZEROS_TYPED} === 0", "the typed line empty again after the Backspaces", SCREEN_TIMEOUT)

    def load(self, reload=False, hold_zero=False, look_at_scaling=False):
        if reload:
            self.browser.command("Page.reload", ignoreCache=True)
        else:
            self.browser.command("Page.navigate", url=self.url)
        self.text_shows("Choose :", "the banner and the sound-card question")
        self.shows("banner")
        if hold_zero:
            self.hold_zero()
        self.key("0")
        self.key("Enter")
        self.shows("title")
        if look_at_scaling:
            self.shown_sharply("title")
        self.key("Enter")
        self.shows("menu")


def uncaught_errors(events):
    found = []
    for e in events:
        if e["method"] == "Runtime.exceptionThrown":
            found.append(e["params"]["exceptionDetails"].get("exception", {}).get("description")
                         or e["params"]["exceptionDetails"].get("text"))
        elif e["method"] == "Runtime.consoleAPICalled" and e["params"]["type"] == "error":
            found.append(" ".join(str(a.get("value", a.get("description"))) for a in e["params"]["args"]))
        elif e["method"] == "Log.entryAdded" and e["params"]["entry"]["level"] == "error":
            found.append(e["params"]["entry"]["text"])
    return found


def fail_on_errors(events, where=""):
    errors = uncaught_errors(events)
    if errors:
        raise DevToolsError(f"the page's console has errors{where}: " + "; ".join(map(str, errors)))


def prepare(headless, page, scratch):
    """A scratch folder anew: the references (the same screens on the test machine, by name) and
    the folder "page" in it, the page as it is installed with the table to start from."""
    shutil.rmtree(scratch, ignore_errors=True)
    game, snapshots, served = (os.path.join(scratch, d) for d in ("game", "snapshots", "page"))
    os.makedirs(game)
    for name in DATA_FILES:
        shutil.copy(os.path.join(page, name), game)
    for path in (os.path.join(game, "zlgr22.hip"), os.path.join(served, "start.hip")):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", newline="") as f:
            f.write(TABLE)
    subprocess.run([headless, "--folder", game, "--output", snapshots, os.path.join(HERE, "page_screens.script")],
                   check=False, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    references = {}
    for screen in ["banner", "title", "menu", "playfield", "result", "halloffame", "exit"]:
        references[screen] = read_indexed_png(os.path.join(snapshots, screen + ".png"))
    for name in os.listdir(page):
        shutil.copy(os.path.join(page, name), served)
    return references, served


def main():
    headless, page, scratch = sys.argv[1:4]
    references, served = prepare(headless, page, scratch)
    # The page on a server that lacks a data file.
    lacking = os.path.join(scratch, "page-lacking-sprites")
    shutil.copytree(served, lacking)
    os.remove(os.path.join(lacking, "zt22spr.dat"))
    # The page with the data files named as a DOS disk lists them, in capitals; the sound bank in
    # small letters, the last spelling the page asks for.
    capitals = os.path.join(scratch, "page-in-capitals")
    shutil.copytree(served, capitals)
    for name in DATA_FILES:
        listed = name.lower() if name == "ZUVURI.SFX" else name.upper()
        os.rename(os.path.join(capitals, name), os.path.join(capitals, listed))
    # A kept session, to replay in the page.
    shutil.copy(REPLAYED, served)

    server = static_site.serve(scratch)
    failures = 0
    try:
        with Browser() as browser:
            for domain in ("Runtime", "Page", "Log"):
                browser.command(domain + ".enable")
            address = f"http://127.0.0.1:{server.server_address[1]}"
            run = PageRun(browser, f"{address}/page/?time={PINNED_TIME}&scores=start.hip", references, scratch)
            browser.command("Emulation.setDeviceMetricsOverride", width=1100, height=800, deviceScaleFactor=1, mobile=False)
            run.load(look_at_scaling=True)
            print("ok - the banner, the title and the menu as on the test machine, the title on the page at 4:3 scaled sharply")
            run.key("Enter")
            run.shows("playfield")
            run.key("Right")
            # The name entry, once the snake has run into the wall (the snake below it moves on).
            run.shows("result", rows=160)
            for name in ("A", "b", "Enter"):
                run.key(name)
            run.shows("halloffame")
            print("ok - a game into the wall, the name typed, the hall of fame as on the test machine")
            rows = browser.wait_for("(function(){ var t = tipsnakePage.gameFile('zlgr22.hip'); return t && t.indexOf('Ab') >= 0 && t; })()",
                                    "the new row in the high-score file")
            run.key("Enter")
            run.shows("menu")
            # The storage has the row once the page has kept it; a reload starts the program anew.
            browser.wait_for("tipsnakePage.filesKept > 0", "the high-score file kept in the browser's storage")
            run.load(reload=True)
            again = browser.evaluate("tipsnakePage.gameFile('zlgr22.hip')")
            if again != rows:
                raise DevToolsError(f"after the reload the table is {again!r}, not {rows!r}")
            print("ok - reloaded: the new row is still in the table")
            run.key("Escape")
            run.shows("exit")
            run.key("Enter")
            browser.wait_for("tipsnakePage.ended", "the end of the program")
            run.text_shows("Thanks for playing!", "the farewell")
            code = browser.evaluate("tipsnakePage.exitCode")
            if code != 0:
                raise DevToolsError(f"the program ended with exit code {code}")
            print("ok - the exit screen as on the test machine, the farewell, exit code 0")
            fail_on_errors(browser.events)
            print("ok - no error in the page's console")
            browser.command("Page.navigate", url=f"{address}/page-lacking-sprites/")
            browser.wait_for("window.tipsnakePage && tipsnakePage.ended", "the end of the program without its sprites")
            run.text_shows("ERROR 2: Datafile ZT22SPR.DAT not found!", "the program's own message")
            print("ok - a data file missing on the server: the program's own message on the text screen")
            browser.events.clear()
            PageRun(browser, f"{address}/page-in-capitals/?time={PINNED_TIME}", references, scratch).load()
            fail_on_errors(browser.events, " with the files in capitals")
            print("ok - the data files in capitals on the server: the banner, the title and the menu as on the test machine")
            # The recorded session: every frame check and the end as recorded.
            with open(REPLAYED) as f:
                recorded_code = int([line for line in f if line.startswith("end ")][0].split()[3])
            browser.events.clear()
            browser.command("Page.navigate", url=f"{address}/page/?replay={os.path.basename(REPLAYED)}")
            browser.wait_for("window.tipsnakePage && tipsnakePage.ended", "the end of the replay", 300)
            code = browser.evaluate("tipsnakePage.exitCode")
            said = [" ".join(str(a.get("value")) for a in e["params"]["args"]) for e in browser.events
                    if e["method"] == "Runtime.consoleAPICalled"]
            if code != recorded_code or not any("the same frames as recorded" in line for line in said):
                raise DevToolsError(f"the replay ended with exit code {code} (recorded: {recorded_code}), saying: {said}")
            fail_on_errors(browser.events, " during the replay")
            print("ok - a recorded session replays in the page with the same frame checksums")
            # A browser that refuses storage (as in private mode): the game plays, the new row is in
            # the table for the session, and the page says once that it cannot keep it.
            browser.command("Page.addScriptToEvaluateOnNewDocument",
                            source="Object.defineProperty(window, 'indexedDB', {value: undefined});")
            browser.events.clear()
            run.load(hold_zero=True)
            print("ok - a held key repeats as the PC's keyboard repeats it, not as the browser does")
            run.key("Enter")
            run.shows("playfield")
            run.key("Right")
            run.shows("result", rows=160)
            for name in ("A", "b", "Enter"):
                run.key(name)
            run.shows("halloffame")
            browser.wait_for("document.getElementById('notice').textContent.indexOf('does not let the page keep') >= 0",
                             "the notice that the high scores cannot be kept")
            if "Ab" not in (browser.evaluate("tipsnakePage.gameFile('zlgr22.hip')") or ""):
                raise DevToolsError("without storage the new row is not in the session's table")
            fail_on_errors(browser.events, " without storage")
            print("ok - storage refused: the game plays, the table lasts the session, the page says so")
    except DevToolsError as e:
        print(f"FAIL: {e}")
        failures = 1
    finally:
        server.shutdown()
    return failures


if __name__ == "__main__":
    sys.exit(main())
