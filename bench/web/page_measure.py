"""Measures the browser page in headless Chromium: the time from the page's load to the banner,
the frames a second in the menu (which waits 15 ms and then the retrace, so it draws every
second retrace: 35.04 a second) and in a game (and the gaps of more than one retrace between
frames, and the longest), the sound played with the output's latencies, and how busy the page's main thread is (the DevTools protocol's
TaskDuration over the wall time).

Usage: page_measure.py PAGE-FOLDER [SECONDS]   (30 s for the menu unless told; the game lasts until the wall)"""
import functools
import http.server
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "backends", "web"))
from devtools_client import Browser  # noqa: E402
from page_test import KEYS  # noqa: E402

FRAME_MS = 1000 / 70.086


def press(browser, name):
    key, code, vk, text = KEYS[name]
    browser.command("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code,
                    windowsVirtualKeyCode=vk, text=text)
    browser.command("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk)


def task_seconds(browser):
    metrics = {m["name"]: m["value"] for m in browser.command("Performance.getMetrics")["metrics"]}
    return metrics["TaskDuration"], metrics["Timestamp"]


def measure(browser, what, seconds):
    start_frames = browser.evaluate("performance.now()")
    busy0, at0 = task_seconds(browser)
    program0 = browser.evaluate("tipsnakePage.programMs") or 0
    time.sleep(seconds)
    busy1, at1 = task_seconds(browser)
    program1 = browser.evaluate("tipsnakePage.programMs") or 0
    times = browser.evaluate(f"tipsnakePage.frameTimes.filter(function(t) {{ return t >= {start_frames}; }})")
    gaps = sum(1 for a, b in zip(times, times[1:]) if b - a > 1.5 * FRAME_MS)
    longest = max((b - a for a, b in zip(times, times[1:])), default=0)
    span = (times[-1] - times[0]) / 1000 if len(times) > 1 else 0
    fps = (len(times) - 1) / span if span else 0
    print(f"{what}: {fps:.2f} frames a second over {span:.1f} s, {gaps} gaps of more than one retrace (the longest {longest:.1f} ms), "
          f"main thread busy {100 * (busy1 - busy0) / (at1 - at0):.1f} % (TaskDuration), "
          f"the program's slices {(program1 - program0) / (10 * (at1 - at0)):.1f} % (performance.now())")


def main():
    page = sys.argv[1]
    seconds = float(sys.argv[2]) if len(sys.argv) > 2 else 30

    class QuietHandler(http.server.SimpleHTTPRequestHandler):
        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(QuietHandler, directory=page))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        with Browser() as browser:
            browser.command("Performance.enable")
            browser.command("Page.navigate", url=f"http://127.0.0.1:{server.server_address[1]}/")
            browser.wait_for("window.tipsnakePage && tipsnakePage.screenText.indexOf('Choose :') >= 0", "the banner")
            loaded = browser.evaluate("tipsnakePage.frameTimes[0]")
            print(f"page load to the first picture: {loaded:.0f} ms (performance.now() from the navigation)")
            browser.command("Input.dispatchKeyEvent", type="keyDown", key="2", code="Digit2",
                            windowsVirtualKeyCode=50, text="2")  # the sound card at port 220
            browser.command("Input.dispatchKeyEvent", type="keyUp", key="2", code="Digit2", windowsVirtualKeyCode=50)
            press(browser, "Enter")
            browser.wait_for("tipsnakePage.mode === 0x13", "the intro")
            time.sleep(9)  # the intro and the title run by themselves; Enter then opens the menu
            press(browser, "Enter")
            time.sleep(3)
            measure(browser, "menu", seconds)
            press(browser, "Enter")
            time.sleep(3)
            press(browser, "Right")
            # The snake starts at x 100 going right: it meets the wall after about 3 s.
            measure(browser, "a game, the snake on its way to the wall", 2.5)
            time.sleep(1)
            latency = browser.evaluate("tipsnakePage.audioLatency()")
            start = browser.evaluate("tipsnakePage.soundStartMs")
            print(f"sound: {browser.evaluate('tipsnakePage.soundsStarted')} transfers played, each source started at most "
                  f"{start:.2f} ms after the card started the transfer; the output at {latency['rate']} Hz, the context's "
                  f"latency {1000 * latency['base']:.1f} ms, the device's {1000 * latency['output']:.1f} ms: "
                  f"{start + 1000 * (latency['base'] + latency['output']):.1f} ms from PlaySample to the output")
    finally:
        server.shutdown()


if __name__ == "__main__":
    main()
