"""The page at the sizes a player's window may have, in a headless Chromium driven over the
DevTools protocol. On a 3840 x 2160 page the program's canvas is the picture's own size and the
browser enlarges it: a screenshot shows every picture pixel as a block of the page's pixels,
unblended, at 4:3. On an 1100 x 800 page the canvas is the picture enlarged by the whole numbers of
the window's sharp scaling. Down to 160 x 120 the page has no scroll bar: where the bar's controls
do not fit they fold into a menu behind one button, which opens them, and they work from there;
a replay's controls fold into it too.

Usage: page_layout_test.py PAGE-FOLDER SCRATCH"""
import json
import os
import shutil
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from devtools_client import Browser, DevToolsError  # noqa: E402
import static_site  # noqa: E402
from page_test import KEYS, PINNED_TIME, REPLAYED, uncaught_errors  # noqa: E402

LIMIT = 120  # generous: CI may be a loaded machine with two cores
SMALL_SIZES = [(160, 120), (200, 150), (240, 180), (320, 240), (480, 360), (640, 480)]
CONTROLS = ["#full-screen", "#bar-controls a", "#kept-runs", "#mute", "#volume", "#scale"]

# Resolves to 'sharp' when a screenshot of the page (a PNG, base64) shows the program's picture
# (tipsnakePage.picture()) where the canvas is, each screen pixel exactly one of the picture pixels
# it lies on (nearest-neighbour enlargement: no pixel blended with its neighbour, none shifted by
# more than the screen pixel that straddles their border).
SHOWN_UNBLENDED = """
(function(screenshot) {
  var picture = tipsnakePage.picture();
  if (!picture) return Promise.resolve('no picture yet');
  var width = picture.width, height = picture.height;
  var want = picture.getContext('2d').getImageData(0, 0, width, height).data;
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
      // The picture pixels screen pixel d lies on: from its left edge to its right edge.
      var spans = function(shown, source) {
        var list = [];
        for (var d = 0; d < shown; ++d) {
          list.push([Math.floor(d * source / shown), Math.min(source - 1, Math.floor(((d + 1) * source - 1) / shown))]);
        }
        return list;
      };
      var xs = spans(across, width), ys = spans(down, height), wrong = 0, first = null;
      for (var y = 0; y < down; ++y) {
        for (var x = 0; x < across; ++x) {
          var at = (y * across + x) * 4, found = false;
          for (var py = ys[y][0]; py <= ys[y][1] && !found; ++py) {
            for (var px = xs[x][0]; px <= xs[x][1] && !found; ++px) {
              var from = (py * width + px) * 4;
              found = Math.abs(got[at] - want[from]) <= 2 && Math.abs(got[at + 1] - want[from + 1]) <= 2 &&
                      Math.abs(got[at + 2] - want[from + 2]) <= 2;
            }
          }
          if (!found) {
            if (!first) first = 'screen pixel ' + x + ',' + y + ' of the shown ' + across + 'x' + down + ' is ' +
                                Array.from(got.slice(at, at + 3)) + ', none of the picture pixels it lies on';
            wrong++;
          }
        }
      }
      resolve(wrong ? wrong + ' screen pixels differ; the first: ' + first : 'sharp');
    };
    image.onerror = function() { resolve('the screenshot did not load'); };
    image.src = 'data:image/png;base64,' + screenshot;
  });
})"""

# Whether the page scrolls: its content larger than its view either way.
SCROLLS = """(function() {
  var page = document.scrollingElement;
  return JSON.stringify({width: page.scrollWidth, height: page.scrollHeight, clientWidth: page.clientWidth,
                         clientHeight: page.clientHeight});
})()"""
NO_SCROLL = ("(function() { var p = document.scrollingElement; "
             "return p.scrollWidth <= p.clientWidth && p.scrollHeight <= p.clientHeight; })()")
# Where an element is, when a click at its middle would reach it; else null.
REACHABLE = """(function(selector) {
  var element = document.querySelector(selector), box = element && element.getBoundingClientRect();
  if (!box || box.width === 0 || box.height === 0) return null;
  var x = box.left + box.width / 2, y = box.top + box.height / 2;
  if (x < 0 || y < 0 || x >= innerWidth || y >= innerHeight) return null;
  var hit = document.elementFromPoint(x, y);
  return hit && (hit === element || element.contains(hit)) ? [x, y] : null;
})"""


class Page:
    def __init__(self, browser):
        self.browser = browser

    def size(self, width, height):
        """The page at this size, once it has taken it: its resize handled and a frame laid out."""
        self.browser.command("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                             mobile=False)
        self.browser.wait_for(f"innerWidth === {width} && innerHeight === {height}", f"the page at {width}x{height}", LIMIT)
        self.browser.evaluate("new Promise(function(r) { requestAnimationFrame(function() { requestAnimationFrame(r); }); })",
                              await_promise=True)

    def key(self, name):
        key, code, vk, text = KEYS[name]
        self.browser.command("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code,
                             windowsVirtualKeyCode=vk, text=text)
        self.browser.command("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk)

    def click(self, selector, what):
        where = self.browser.wait_for(f"{REACHABLE}({json.dumps(selector)})", f"{what} where a click reaches it", LIMIT)
        for kind in ("mousePressed", "mouseReleased"):
            self.browser.command("Input.dispatchMouseEvent", type=kind, x=where[0], y=where[1], button="left",
                                 clickCount=1)

    def canvas(self):
        return json.loads(self.browser.evaluate("JSON.stringify(tipsnakePage.canvasSize)") or "null")

    def graphics_shown(self, address):
        self.browser.command("Page.navigate", url=f"{address}/?time={PINNED_TIME}")
        self.browser.wait_for("window.tipsnakePage && tipsnakePage.screenText.indexOf('Choose :') >= 0",
                              "the banner and the sound-card question", LIMIT)
        self.key("0")
        self.key("Enter")
        self.browser.wait_for("tipsnakePage.canvasSize && tipsnakePage.canvasSize.pictureWidth === 320",
                              "the graphics mode's picture in the canvas", LIMIT)

    def no_scroll_bar(self, width, height):
        try:
            self.browser.wait_for(NO_SCROLL, "the page to fit", LIMIT)
        except DevToolsError:
            raise DevToolsError(f"at {width}x{height} the page scrolls: {self.browser.evaluate(SCROLLS)}")


def check_large(page, address):
    page.size(3840, 2160)
    page.graphics_shown(address)
    canvas, shown = page.canvas(), json.loads(page.browser.evaluate("JSON.stringify(tipsnakePage.shownAt)"))
    if (canvas["width"], canvas["height"], canvas["filter"]) != (320, 200, "nearest"):
        raise DevToolsError(f"on a 3840x2160 page the program's canvas is {canvas}, not the 320x200 picture itself")
    if abs(shown["width"] * 3 - shown["height"] * 4) > 4 or shown["height"] < 2000:
        raise DevToolsError(f"on a 3840x2160 page the picture is shown at {shown}, not as large as it fits at 4:3")
    # The intro fades and moves: screenshots are taken until one shows the picture as it stands.
    result = None
    for _ in range(40):
        shot = page.browser.command("Page.captureScreenshot", format="png")["data"]
        result = page.browser.evaluate(f"{SHOWN_UNBLENDED}({json.dumps(shot)})", await_promise=True)
        if result == "sharp":
            break
    if result != "sharp":
        raise DevToolsError(f"no screenshot of the 3840x2160 page showed the picture's pixels enlarged unblended: {result}")
    print(f"ok - 3840x2160: the canvas is the 320x200 picture, shown at {shown['width']}x{shown['height']} by the "
          f"browser, every pixel unblended")
    page.size(1100, 800)
    page.browser.wait_for("tipsnakePage.canvasSize.width !== 320", "the canvas enlarged for an 1100x800 page", LIMIT)
    canvas, shown = page.canvas(), json.loads(page.browser.evaluate("JSON.stringify(tipsnakePage.shownAt)"))
    times = [min(8, -(-shown["width"] // 320)), min(8, -(-shown["height"] // 200))]
    if (canvas["width"], canvas["height"], canvas["filter"]) != (320 * times[0], 200 * times[1], "linear"):
        raise DevToolsError(f"on an 1100x800 page (the picture shown at {shown}) the canvas is {canvas}, not the "
                            f"picture enlarged {times[0]} x {times[1]} times for the browser to filter linearly")
    print(f"ok - 1100x800: the canvas is the picture enlarged {times[0]} x {times[1]} times, filtered by the browser")


def check_small(page):
    for width, height in SMALL_SIZES:
        page.size(width, height)
        page.no_scroll_bar(width, height)
        folded = page.browser.evaluate("tipsnakeBar.folded")
        if (width, height) == SMALL_SIZES[0] and not folded:
            raise DevToolsError(f"the bar did not fold even at {width}x{height}")
        if not folded:
            for selector in CONTROLS:
                if not page.browser.evaluate(f"{REACHABLE}({json.dumps(selector)})"):
                    raise DevToolsError(f"at {width}x{height} the bar is not folded, but {selector} is out of reach")
            continue
        page.click("#bar-menu", f"the menu's button at {width}x{height}")
        for selector in CONTROLS:
            page.browser.wait_for(f"{REACHABLE}({json.dumps(selector)})", f"{selector} in the opened menu at {width}x{height}", LIMIT)
        if not page.browser.evaluate("(function(c) { return c.scrollHeight <= c.clientHeight; })(document.getElementById('bar-controls'))"):
            raise DevToolsError(f"at {width}x{height} the opened menu needs a scroll bar")
        page.no_scroll_bar(width, height)
        page.click("#kept-runs", f"Kept runs in the menu at {width}x{height}")
        page.browser.wait_for("!document.getElementById('runs').hidden && !tipsnakeBar.open",
                              f"the kept runs shown from the menu, the menu closed, at {width}x{height}", LIMIT)
        page.browser.evaluate("document.getElementById('runs').hidden = true")
        print(f"ok - {width}x{height}: no scroll bar, the controls folded into the menu and working from it")
    page.size(1100, 800)
    page.browser.wait_for(f"!tipsnakeBar.folded && {REACHABLE}('#full-screen') && {NO_SCROLL}",
                          "the bar unfolded again on an 1100x800 page", LIMIT)
    print("ok - 1100x800: the bar unfolded again")


def check_replay(page, address):
    page.size(320, 240)
    page.browser.command("Page.navigate", url=f"{address}/?replay={os.path.basename(REPLAYED)}")
    page.browser.wait_for("window.tipsnakeWatch && !document.querySelector('#watch .watch-controls').hidden",
                          "the replay's controls", LIMIT)
    page.no_scroll_bar(320, 240)
    if not page.browser.evaluate("tipsnakeBar.folded && document.getElementById('watch').parentNode.id === 'bar-controls'"):
        raise DevToolsError("on a 320x240 page the replay's controls are not in the folded menu")
    page.click("#bar-menu", "the menu's button during a replay")
    page.click("#watch-pause", "the replay's pause in the menu")
    page.browser.wait_for("tipsnakeWatch.state.paused && tipsnakeWatch.state.pacesTaken >= 1",
                          "the replay paused from the menu", LIMIT)
    print("ok - 320x240: a replay's controls fold into the menu and pause it from there")


def main():
    folder, scratch = sys.argv[1:3]
    shutil.rmtree(scratch, ignore_errors=True)
    served = os.path.join(scratch, "page")
    shutil.copytree(folder, served)
    shutil.copy(REPLAYED, served)

    server = static_site.serve(served)
    failures = 0
    try:
        with Browser() as browser:
            for domain in ("Runtime", "Page", "Log"):
                browser.command(domain + ".enable")
            address = f"http://127.0.0.1:{server.server_address[1]}"
            page = Page(browser)
            check_large(page, address)
            check_small(page)
            check_replay(page, address)
            errors = uncaught_errors(browser.events)
            if errors:
                raise DevToolsError("the page's console has errors: " + "; ".join(map(str, errors)))
            print("ok - no error in the page's console")
    except DevToolsError as e:
        print(f"FAIL: {e}")
        failures = 1
    finally:
        server.shutdown()
    return failures


if __name__ == "__main__":
    sys.exit(main())
