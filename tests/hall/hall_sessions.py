#!/usr/bin/env python3
"""Sessions for the hall of fame's tests, recorded with tipsnake-headless on our data set.

A recorded game ranks when the starting table has rows any game beats: the recording folder
starts with a zlgr22.hip of ten -1.00 rows, so each of the first ten games of a session (0
promille, the snake sent straight into the wall) takes a row and asks for a name. The name is
typed key by key as character codes, so any byte but the entry's own keys (0, Backspace, Enter,
Escape) can be in it. Easy games (the options screen toggles the difficulty) ask for no name.

Also the damaged copies the tests send: one key changed, one frame check changed, another
version, another data file's checksum, a file cut off in the middle, noise, and a well-formed
claim of eleven hours of play.

    hall_sessions.py record OUT --headless PATH --data DIR [--name TEXT] [--games N] [--easy]
                     [--idle-minutes M]
    hall_sessions.py many FOLDER N --headless PATH --data DIR [--games N] [--idle-minutes M]
    hall_sessions.py mutate KIND IN OUT        KIND: key frame version data cut noise long
    hall_sessions.py replay FILE --headless PATH --data DIR

TEXT may hold \\xNN for any byte.
"""

import argparse
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile

DATA_FILES = ("zuvuri.gfx", "zt22spr.dat", "zlgr2_a1.dat", "ZUVURI.SFX", "zlgr22.doc")
NAME_CELLS = 8
# Keys the name entry treats as its own: the extended key's 0 (its scan code follows as a second
# character), Backspace, Enter and Escape.
NOT_IN_A_NAME = (0, 8, 13, 27)

# Code page 437's pictures for the control codes, as the game's font draws them.
_CONTROL_PICTURES = ("\u0000☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼")


def cp437(name):
    """The characters code page 437 draws for the bytes of a name."""
    out = []
    for b in name:
        if b < 0x20:
            out.append(_CONTROL_PICTURES[b])
        elif b == 0x7F:
            out.append("⌂")
        else:
            out.append(bytes([b]).decode("cp437"))
    return "".join(out)


def low_table():
    """A zlgr22.hip that every game beats: ten rows of -1.00, CR LF."""
    rows = [b" -1.00"] * 10 + [b"one", b"two", b"three", b"four", b"five", b"six", b"seven",
                               b"eight", b"nine", b"ten"]
    return b"".join(r + b"\r\n" for r in rows)


def _check_name(name):
    if len(name) > NAME_CELLS or any(b in NOT_IN_A_NAME for b in name):
        raise ValueError("a name is up to 8 bytes, none of 0, 8, 13, 27: %r" % (name,))


def game_script(names, easy=False, idle_minutes=0.0):
    """The headless script of a session: one game per entry of `names` (bytes, or None for a game
    that ranks not and asks for no name; ignored in Easy games), then `idle_minutes` of virtual
    time in the menu, then the exit."""
    steps = [(900, "type 0"), (5000, "key enter")]
    t = 8000
    if easy:
        # Options, Difficulty toggled, back to the menu, the cursor up to Play again.
        steps += [(t, "key down"), (t + 500, "key enter"), (t + 2000, "key enter"),
                  (t + 3000, "key esc"), (t + 5000, "key up")]
        t += 6000
    for name in names:
        steps += [(t, "key enter"), (t + 3000, "key right")]
        if easy or name is None:
            steps.append((t + 9000, "key enter"))  # the result screen's key
        else:
            _check_name(name)
            for i, b in enumerate(name):
                steps.append((t + 9000 + 150 * i, "key char:%d" % b))
            if len(name) < NAME_CELLS:  # the eighth character ends the entry by itself
                steps.append((t + 9000 + 150 * len(name), "key enter"))
        steps.append((t + 13000, "key enter"))  # the hall of fame's key
        t += 16000
    t += int(idle_minutes * 60000)
    steps += [(t, "key esc"), (t + 5000, "key enter")]
    return "".join("%d %s\n" % step for step in steps)


def record(out, headless, data, name=b"A", games=1, easy=False, idle_minutes=0.0, names=None):
    """Records a session into the file `out` and returns its bytes. `names` (one per game)
    overrides `name` and `games`."""
    if names is None:
        names = [name] * games
    with tempfile.TemporaryDirectory(prefix="hall-session-") as folder:
        for f in DATA_FILES:
            shutil.copyfile(os.path.join(data, f), os.path.join(folder, f))
        with open(os.path.join(folder, "zlgr22.hip"), "wb") as f:
            f.write(low_table())
        script = game_script(names, easy, idle_minutes)
        run = subprocess.run([headless, "--folder", folder, "--record", out, "-"],
                             input=script.encode(), stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             timeout=600)
        if run.returncode != 0:
            raise RuntimeError("recording %s ended with %d: %s" % (out, run.returncode, run.stderr.decode()))
    with open(out, "rb") as f:
        return f.read()


def distinct_names(count):
    """`count` different names of up to eight characters."""
    return [("P%d" % i).encode() for i in range(count)]


def record_many(folder, count, headless, data, games=1, idle_minutes=0.0):
    """`count` sessions of different names in `folder`; returns [(path, name)]."""
    result = []
    for i, name in enumerate(distinct_names(count)):
        path = os.path.join(folder, "player_%03d.session" % i)
        record(path, headless, data, name=name, games=games, idle_minutes=idle_minutes)
        result.append((path, name))
    return result


class Replayed:
    """How `tipsnake-headless --replay` says a session ended."""

    def __init__(self, returncode, stdout, stderr):
        self.returncode = returncode
        self.stdout = stdout
        self.stderr = stderr
        self.games = re.findall(r"^game \d+: (\S+) promille$", stdout, re.M)
        # Row number -> (promille text, name as written, padded to eight characters).
        self.rows = {int(m.group(1)): (m.group(2), m.group(3))
                     for m in re.finditer(r"^high-score row (\d+): +(\S+) (.*)$", stdout, re.M)}


def names_from_replay(replayed):
    """The name each game of a replayed session ended with in the final table, by its promille
    (trailing spaces cut; "" when no row of the table took it)."""
    names = []
    for promille in replayed.games:
        written = [name for text, name in (replayed.rows[r] for r in sorted(replayed.rows))
                   if float(text) == float(promille)]
        names.append(written[0].rstrip(" ").encode("latin-1") if written else b"")
    return names


def replay(path, headless, data):
    run = subprocess.run([headless, "--replay", path, "--folder", data], stdout=subprocess.PIPE,
                         stderr=subprocess.PIPE, timeout=600)
    # The printed names are the table's bytes; latin-1 keeps every byte as one character.
    return Replayed(run.returncode, run.stdout.decode("latin-1"), run.stderr.decode("latin-1"))


# The damaged copies. Each takes the session's bytes and gives new bytes.

def changed_key(session):
    """The first arrow that steers right steers down instead; else the first key's character
    is another one."""
    lines = session.split(b"\n")
    for i, line in enumerate(lines):
        if re.fullmatch(rb"\d+ \d+ key 0 77\r?", line):
            lines[i] = line.replace(b"key 0 77", b"key 0 80")
            return b"\n".join(lines)
    for i, line in enumerate(lines):
        m = re.fullmatch(rb"(\d+ \d+ key )(\d+)( \d+\r?)", line)
        if m:
            lines[i] = m.group(1) + str((int(m.group(2)) + 1) % 256).encode() + m.group(3)
            return b"\n".join(lines)
    raise ValueError("the session has no key")


def changed_frame(session):
    """The first frame check's checksum has its last digit changed."""
    m = re.search(rb"^(\d+ \d+ frame \d+ [0-9a-f]{15})([0-9a-f])", session, re.M)
    if not m:
        raise ValueError("the session has no frame check")
    digit = b"0" if m.group(2) != b"0" else b"1"
    return session[:m.start(2)] + digit + session[m.end(2):]


def changed_version(session, version=b"Tipsnake 2.2 (port 0)"):
    return re.sub(rb"^version .*?(\r?)$", b"version " + version + rb"\1", session, count=1, flags=re.M)


def changed_data(session, name=b"zlgr2_a1.dat"):
    """The checksum of one data file is another one's."""
    m = re.search(rb"^data " + re.escape(name) + rb" ([0-9a-f]{16})", session, re.M)
    if not m:
        raise ValueError("the session has no checksum of %r" % name)
    other = b"%016x" % (int(m.group(1), 16) ^ 1)
    return session[:m.start(1)] + other + session[m.end(1):]


def cut_off(session):
    """The first half of the file, ending in the middle of a line."""
    half = len(session) // 2
    if session[half - 1:half] == b"\n":
        half += 1
    return session[:half]


def noise(size=104858, seed=437):
    """0.1 MiB of random bytes (the same each time)."""
    return random.Random(seed).randbytes(size)


TICKS_PER_RETRACE = 359200  # 25.175 MHz dot-clock ticks of a 70 Hz frame
FRAME_CHECK_EVERY = 70


def long_claim(session, hours=11.0):
    """The session claiming `hours` of play, well formed for the strict reader: frame checks
    (of made-up checksums) at every 70th retrace up to the claimed count, the times going on at
    the retraces' pace, and the end line counting them."""
    text = session.decode("latin-1")
    head, end = text.split("\nend ", 1)
    calls, retraces, exit_code = (int(v) for v in end.split("\n", 1)[0].split())
    final = end.split("\n", 1)[1]
    events = re.findall(r"^(\d+) (\d+) ", head, re.M)
    call, at = (int(events[-1][0]), int(events[-1][1])) if events else (0, 0)
    frames = re.findall(r"^\d+ \d+ frame (\d+) ", head, re.M)
    retrace = int(frames[-1]) if frames else 0
    claimed = int(hours * 3600 * 25175000 / TICKS_PER_RETRACE)
    lines = []
    rng = random.Random(hours)
    while retrace + FRAME_CHECK_EVERY <= claimed:
        retrace += FRAME_CHECK_EVERY
        call += 2 * FRAME_CHECK_EVERY
        at += FRAME_CHECK_EVERY * TICKS_PER_RETRACE
        lines.append("%d %d frame %d %016x" % (call, at, retrace, rng.getrandbits(64)))
    ending = "end %d %d %d\n" % (max(calls, call + 1), claimed, exit_code)
    return (head + "\n" + "\n".join(lines) + "\n" + ending + final).encode("latin-1")


MUTATIONS = {"key": changed_key, "frame": changed_frame, "version": changed_version, "data": changed_data,
             "cut": cut_off,
             "noise": lambda _: noise(), "long": long_claim}


def _name_argument(text):
    return re.sub(r"\\x([0-9a-fA-F]{2})", lambda m: chr(int(m.group(1), 16)), text).encode("latin-1")


def main(argv):
    parser = argparse.ArgumentParser(description="Sessions for the hall of fame's tests.")
    sub = parser.add_subparsers(dest="command", required=True)
    tools = argparse.ArgumentParser(add_help=False)
    tools.add_argument("--headless", required=True, help="the tipsnake-headless program")
    tools.add_argument("--data", required=True, help="the folder of our data set")
    length = argparse.ArgumentParser(add_help=False)
    length.add_argument("--games", type=int, default=1)
    length.add_argument("--idle-minutes", type=float, default=0.0, help="virtual minutes in the menu at the end")
    one = sub.add_parser("record", parents=[tools, length])
    one.add_argument("out")
    one.add_argument("--name", default="A", help="the name typed, \\xNN for any byte")
    one.add_argument("--easy", action="store_true")
    many = sub.add_parser("many", parents=[tools, length])
    many.add_argument("folder")
    many.add_argument("count", type=int)
    mutate = sub.add_parser("mutate")
    mutate.add_argument("kind", choices=sorted(MUTATIONS))
    mutate.add_argument("input")
    mutate.add_argument("out")
    check = sub.add_parser("replay", parents=[tools])
    check.add_argument("file")
    a = parser.parse_args(argv)

    if a.command == "record":
        record(a.out, a.headless, a.data, name=_name_argument(a.name), games=a.games, easy=a.easy,
               idle_minutes=a.idle_minutes)
    elif a.command == "many":
        os.makedirs(a.folder, exist_ok=True)
        for path, name in record_many(a.folder, a.count, a.headless, a.data, a.games, a.idle_minutes):
            print(path, name.decode("latin-1"))
    elif a.command == "mutate":
        with open(a.input, "rb") as f:
            changed = MUTATIONS[a.kind](f.read())
        with open(a.out, "wb") as f:
            f.write(changed)
    else:
        r = replay(a.file, a.headless, a.data)
        sys.stdout.write(r.stdout)
        sys.stderr.write(r.stderr)
        return r.returncode
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
