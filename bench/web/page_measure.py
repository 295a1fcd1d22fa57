"""Measures the browser page in headless Chromium: the time from the page's load to the banner,
the frames a second in the menu (which waits 15 ms and then the retrace, so it draws every
second retrace: 35.04 a second) and in a game steered round a square for as long (the retraces
the program dropped: a frame shown a retrace later than the one after its last, in the menu the
second after; how long after its retrace each frame was drawn; and the longest gap between two
frames' drawings), the sound played with the output's
latencies, how busy the page's main thread is (the DevTools protocol's TaskDuration over the wall
time) and how much of the time the program's slices take in its worker (performance.now()
around them), and the processor time of the renderer's main thread and of the worker's thread
(from /proc). Beside it, a plain timer on the same cores wakes at every retrace, so the lateness
that is the machine's (a busy or virtual machine) shows apart from the page's.

Usage: page_measure.py PAGE-FOLDER [SECONDS] [--size WIDTHxHEIGHT] [--full-screen]
(30 s for the menu and the game unless told; the page's size in CSS pixels, 800x600 unless told;
--full-screen shows the picture's area in full screen, as the page's button does)"""
import argparse
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "backends", "web"))
from devtools_client import Browser  # noqa: E402
import static_site  # noqa: E402
from page_test import KEYS  # noqa: E402

FRAME_MS = 1000 / 70.086
ARROWS = {"Right": ("ArrowRight", 39), "Down": ("ArrowDown", 40), "Left": ("ArrowLeft", 37), "Up": ("ArrowUp", 38)}


def press(browser, name):
    key, code, vk, text = KEYS[name]
    browser.command("Input.dispatchKeyEvent", type="keyDown" if text else "rawKeyDown", key=key, code=code,
                    windowsVirtualKeyCode=vk, text=text)
    browser.command("Input.dispatchKeyEvent", type="keyUp", key=key, code=code, windowsVirtualKeyCode=vk)


def arrow(browser, name):
    key, vk = ARROWS[name]
    browser.command("Input.dispatchKeyEvent", type="rawKeyDown", key=key, code=key, windowsVirtualKeyCode=vk)
    browser.command("Input.dispatchKeyEvent", type="keyUp", key=key, code=key, windowsVirtualKeyCode=vk)


def steer_round_a_square(browser, seconds):
    """Turns the snake every second, right, down, left, up: sober, it goes round a square of about
    70 pixels and never meets the wall."""
    started, turns = time.time(), 0
    while time.time() - started < seconds:
        arrow(browser, ["Right", "Down", "Left", "Up"][turns % 4])
        turns += 1
        time.sleep(max(0.0, started + turns - time.time()))


def task_seconds(browser):
    metrics = {m["name"]: m["value"] for m in browser.command("Performance.getMetrics")["metrics"]}
    return metrics["TaskDuration"], metrics["Timestamp"]


def thread_cpu(browser):
    """The processor time (s) of the page's renderer threads, from /proc: their main threads and
    the program's worker ("DedicatedWorker thread"), found among the processes of the browser's
    session."""
    ticks = os.sysconf("SC_CLK_TCK")
    found = {"main": 0.0, "worker": 0.0}
    session = os.getsid(browser.process.pid)
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            if os.getsid(int(pid)) != session:
                continue
            with open(f"/proc/{pid}/cmdline", "rb") as f:
                if b"--type=renderer" not in f.read():
                    continue
            for tid in os.listdir(f"/proc/{pid}/task"):
                with open(f"/proc/{pid}/task/{tid}/stat") as f:
                    stat = f.read()
                name = stat[stat.index("(") + 1:stat.rindex(")")]
                fields = stat[stat.rindex(")") + 2:].split()
                seconds = (int(fields[11]) + int(fields[12])) / ticks
                if tid == pid:
                    found["main"] += seconds
                elif name.startswith("DedicatedWorker"):
                    found["worker"] += seconds
        except (OSError, ValueError):
            continue
    return found


class MachineStalls(threading.Thread):
    """A plain timer beside the page on the same cores: it sleeps until each retrace and notes how
    late it woke. A wake more than 13 ms late is one at which a frame of the page would have
    dropped a retrace too."""

    def __init__(self):
        super().__init__(daemon=True)
        self.done = threading.Event()
        self.lateness = []

    def run(self):
        start = time.monotonic()
        due = start + FRAME_MS / 1000
        while not self.done.is_set():
            time.sleep(max(0.0, due - time.monotonic()))
            woke = time.monotonic()
            self.lateness.append(1000 * (woke - due))
            due = start + (int((woke - start) * 1000 / FRAME_MS) + 1) * FRAME_MS / 1000

    def report(self):
        self.done.set()
        self.join()
        late = self.lateness
        return (f"a plain timer on the same cores woke {sum(1 for t in late if t > 13)} times of {len(late)} more than "
                f"13 ms late, {sum(1 for t in late if t > 2)} more than 2 ms (the latest {max(late, default=0):.1f} ms)")


def measure(browser, what, seconds, meanwhile=None, retraces_a_frame=1):
    stalls = MachineStalls()
    stalls.start()
    start_frames = browser.evaluate("performance.now()")
    cpu0 = thread_cpu(browser)
    busy0, at0 = task_seconds(browser)
    program0 = browser.evaluate("tipsnakePage.programMs") or 0
    if meanwhile:
        meanwhile(browser, seconds)
    else:
        time.sleep(seconds)
    busy1, at1 = task_seconds(browser)
    cpu1 = thread_cpu(browser)
    end_frames = browser.evaluate("performance.now()")
    stall_report = stalls.report()
    # The program's worker tells the page its frames and slices four times a second.
    time.sleep(0.3)
    program1 = browser.evaluate("tipsnakePage.programMs") or 0
    frames = browser.evaluate(f"""tipsnakePage.frameTimes.map(function(t, i) {{ return [t, tipsnakePage.frameRetraces[i]]; }})
        .filter(function(f) {{ return f[0] >= {start_frames} && f[0] <= {end_frames}; }})""")
    times = [t for t, _ in frames]
    # The program shows each frame at the retrace it is at when it draws it; one that comes later
    # than the next retrace due (in the menu the second) is a retrace dropped, even if the page
    # catches up after it.
    shown_at = [int(r) for _, r in frames]
    dropped = sum(max(0, b - a - retraces_a_frame) for a, b in zip(shown_at, shown_at[1:]))
    # How far into its retrace's frame time each drawing began.
    after = [(r - int(r)) * FRAME_MS for _, r in frames]
    gaps = [b - a for a, b in zip(times, times[1:])]
    longest = max(gaps, default=0)
    # A gap half a frame longer than the program's own pace shows on the screen as a frame late.
    late_gap = 1.5 * retraces_a_frame * FRAME_MS
    late = sum(1 for g in gaps if g > late_gap)
    span = (times[-1] - times[0]) / 1000 if len(times) > 1 else 0
    fps = (len(times) - 1) / span if span else 0
    print(f"{what}: {fps:.2f} frames drawn a second over {span:.1f} s, {dropped} retraces dropped; each frame drawn at most "
          f"{max(after, default=0):.1f} ms after its retrace, {sum(1 for a in after if a > 2)} more than 2 ms after it "
          f"(the longest gap between two frames {longest:.1f} ms, {late} gaps over {late_gap:.1f} ms); "
          f"main thread busy {100 * (busy1 - busy0) / (at1 - at0):.1f} % (TaskDuration), "
          f"the program's slices in its worker {(program1 - program0) / (10 * (at1 - at0)):.1f} % (performance.now()); "
          f"processor time of the page's main thread {100 * (cpu1['main'] - cpu0['main']) / (at1 - at0):.1f} %, "
          f"of the program's worker {100 * (cpu1['worker'] - cpu0['worker']) / (at1 - at0):.1f} % (/proc); "
          f"meanwhile {stall_report}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("seconds", nargs="?", type=float, default=30)
    parser.add_argument("--size", default="800x600")
    parser.add_argument("--full-screen", action="store_true")
    options = parser.parse_args()
    page, seconds = options.page, options.seconds
    width, height = (int(n) for n in options.size.split("x"))

    server = static_site.serve(page)
    try:
        with Browser() as browser:
            browser.command("Performance.enable")
            browser.command("Emulation.setDeviceMetricsOverride", width=width, height=height, deviceScaleFactor=1,
                            mobile=False)
            browser.command("Page.navigate", url=f"http://127.0.0.1:{server.server_address[1]}/")
            browser.wait_for("window.tipsnakePage && tipsnakePage.screenText.indexOf('Choose :') >= 0", "the banner")
            loaded = browser.evaluate("tipsnakePage.frameTimes[0]")
            print(f"page load to the first picture: {loaded:.0f} ms (performance.now() from the navigation)")
            if options.full_screen:
                browser.command("Runtime.evaluate", expression="document.getElementById('screen').requestFullscreen()",
                                userGesture=True, awaitPromise=True)
            shown = browser.evaluate("JSON.stringify(tipsnakePage.shownAt)")
            print(f"the page at {width}x{height}{' in full screen' if options.full_screen else ''}: the picture shown at "
                  f"{shown} device pixels")
            browser.command("Input.dispatchKeyEvent", type="keyDown", key="2", code="Digit2",
                            windowsVirtualKeyCode=50, text="2")  # the sound card at port 220
            browser.command("Input.dispatchKeyEvent", type="keyUp", key="2", code="Digit2", windowsVirtualKeyCode=50)
            press(browser, "Enter")
            browser.wait_for("tipsnakePage.mode === 0x13", "the intro")
            time.sleep(9)  # the intro and the title run by themselves; Enter then opens the menu
            press(browser, "Enter")
            time.sleep(3)
            measure(browser, "menu", seconds, retraces_a_frame=2)
            press(browser, "Enter")
            time.sleep(3)
            measure(browser, "a game, the snake steered round a square", seconds, steer_round_a_square)
            # Left alone, it meets the wall within a few seconds: the crash's sound.
            time.sleep(5)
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
