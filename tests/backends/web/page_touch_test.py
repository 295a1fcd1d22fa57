"""The page on a touch screen, in a headless Chromium with the DevTools protocol's touch events:
on a desktop without touch no touch row shows; with touch, the row of keys shows under the
picture; at the sound-card question a tap on the picture brings up the system's keyboard (its
hidden input focused) and the digit button answers; taps are Enter through the intro and the
menu; one touch swiping right starts the game and turns the snake right while the finger is still
down, then, going on downwards, turns it down; the game ends in the wall, the name is typed
through the system keyboard's input and the hall of fame shows it as tipsnake-headless does.

Usage: page_touch_test.py TIPSNAKE-HEADLESS PAGE-FOLDER SCRATCH"""
import base64
import json
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools_client import Browser, DevToolsError  # noqa: E402
from page_test import PINNED_TIME, SCREEN_TIMEOUT, PageRun, fail_on_errors, prepare  # noqa: E402
from static_site import serve  # noqa: E402

SWIPE_STEP = 8  # CSS pixels a touch moves between two of its events
HEAD_ROW = 100  # the snake's head starts at (100, 100) of the playfield and, sober, keeps its row

# Resolves when the picture shows the snake's trail gone `way` ('right': along the head's row,
# right of where it started; 'down': in a column below that row), at least `length` pixels in a
# line that differ from the playfield before the start (given as RGBA, base64).
TRAIL_SHOWN = """
(function(way, row, length, before, limit) {
  var want = Uint8Array.from(atob(before), function(c) { return c.charCodeAt(0); });
  var started = performance.now(), lastFrames = -1;
  var changed = function(got, x, y) {
    var i = (y * 320 + x) * 4;
    return got[i] !== want[i] || got[i + 1] !== want[i + 1] || got[i + 2] !== want[i + 2];
  };
  var longest = function(got) {
    var best = 0, run = 0, x, y;
    if (way === 'right') {
      for (x = row + 2; x < 320; ++x) { run = changed(got, x, row) ? run + 1 : 0; best = Math.max(best, run); }
      return best;
    }
    for (x = row + 2; x < 320; ++x) {
      for (run = 0, y = row + 2; y < 180; ++y) { run = changed(got, x, y) ? run + 1 : 0; best = Math.max(best, run); }
    }
    return best;
  };
  return new Promise(function(resolve) {
    (function look() {
      var canvas = tipsnakePage.picture();
      if (canvas && tipsnakePage.frames !== lastFrames && canvas.width === 320 && canvas.height === 200) {
        lastFrames = tipsnakePage.frames;
        if (longest(canvas.getContext('2d').getImageData(0, 0, 320, 200).data) >= length) return resolve('shown');
      }
      if (performance.now() - started > limit) return resolve('not shown');
      setTimeout(look, 2);
    })();
  });
})"""


class TouchRun(PageRun):
    def centre(self, selector):
        box = self.browser.evaluate(f"(function(b) {{ return b && [b.left + b.width / 2, b.top + b.height / 2]; }})"
                                    f"(document.querySelector({json.dumps(selector)}).getBoundingClientRect())")
        return box[0], box[1]

    def touch(self, kind, x=None, y=None):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y}]
        self.browser.command("Input.dispatchTouchEvent", type=kind, touchPoints=points)

    def tap(self, selector):
        x, y = self.centre(selector)
        self.touch("touchStart", x, y)
        self.touch("touchEnd")

    def button(self, label):
        """Taps the touch row's button of that label."""
        index = self.browser.evaluate(f"Array.from(document.querySelectorAll('#touch button')).findIndex(function(b) {{"
                                      f" return b.textContent === {json.dumps(label)} && !b.hidden; }})")
        if index < 0:
            raise DevToolsError(f"the touch row shows no button {label!r}")
        self.tap(f"#touch button:nth-of-type({index + 1})")

    def trail_shown(self, way):
        width, height, rgba = self.references["playfield"]
        before = json.dumps(base64.b64encode(rgba).decode())
        result = self.browser.evaluate(f"{TRAIL_SHOWN}({json.dumps(way)}, {HEAD_ROW}, 16, {before}, {SCREEN_TIMEOUT * 1000})",
                                       await_promise=True)
        if result != "shown":
            raise DevToolsError(f"waited {SCREEN_TIMEOUT} s for the snake's trail to go {way} after the swipe")


def main():
    headless, page, scratch = sys.argv[1:4]
    references, served = prepare(headless, page, scratch)
    server = serve(served)
    failures = 0
    try:
        with Browser() as browser:
            for domain in ("Runtime", "Page", "Log"):
                browser.command(domain + ".enable")
            run = TouchRun(browser, f"http://127.0.0.1:{server.server_address[1]}/?time={PINNED_TIME}&scores=start.hip",
                           references, scratch)
            browser.command("Emulation.setDeviceMetricsOverride", width=1100, height=800, deviceScaleFactor=1, mobile=False)
            browser.command("Page.navigate", url=run.url)
            run.text_shows("Choose :", "the banner and the sound-card question")
            if not browser.evaluate("document.getElementById('touch').hidden"):
                raise DevToolsError("the touch row shows on a desktop without touch")
            print("ok - a desktop without touch: no touch row")

            browser.command("Emulation.setDeviceMetricsOverride", width=800, height=600, deviceScaleFactor=1, mobile=True)
            browser.command("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=5)
            browser.command("Page.navigate", url=run.url)
            run.text_shows("Choose :", "the banner and the sound-card question")
            run.shows("banner")
            if browser.evaluate("document.getElementById('touch').hidden"):
                raise DevToolsError("a touch screen: the touch row does not show")
            run.tap("#canvas")
            browser.wait_for("document.activeElement && document.activeElement.id === 'touch-typing'",
                             "the system keyboard's input focused by a tap at the question")
            run.button("0")
            browser.wait_for("/Choose :\\s*0\\n/.test(tipsnakePage.screenText)", "the 0 of the digit button typed")
            run.button("Enter")
            run.shows("title")
            run.tap("#canvas")
            run.shows("menu")
            run.tap("#canvas")
            run.shows("playfield")
            print("ok - the question answered by the digit button, taps through the title and the menu")

            # One touch: right (the key that starts the game also steers), then on downwards.
            x, y = run.centre("#canvas")
            run.touch("touchStart", x, y)
            for step in range(1, 5):
                run.touch("touchMove", x + step * SWIPE_STEP, y)
            run.trail_shown("right")
            x += 4 * SWIPE_STEP
            for step in range(1, 5):
                run.touch("touchMove", x, y + step * SWIPE_STEP)
            run.trail_shown("down")
            run.touch("touchEnd")
            print("ok - a swipe turns the snake while the finger is down, and the same touch turns it again")

            run.shows("result", rows=160)
            run.button("Keyboard")
            browser.wait_for("document.activeElement && document.activeElement.id === 'touch-typing'",
                             "the system keyboard's input focused by its button")
            browser.command("Input.insertText", text="Ab")
            run.button("Enter")
            run.shows("halloffame")
            browser.wait_for("(function(t) { return t && t.indexOf('Ab') >= 0; })(tipsnakePage.gameFile('zlgr22.hip'))",
                             "the new row in the high-score file")
            print("ok - the game's end, the name typed through the system keyboard, the hall of fame as on the test machine")
            fail_on_errors(browser.events)
            print("ok - no error in the page's console")
    except DevToolsError as e:
        print(f"FAIL: {e}")
        failures = 1
    finally:
        server.shutdown()
    return failures


if __name__ == "__main__":
    sys.exit(main())
