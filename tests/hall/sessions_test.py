#!/usr/bin/env python3
"""The hall tests' sessions (hall_sessions.py) are what they claim: each replays to exit code 0
with its games and the names typed in the table; each damaged copy is refused by the replay."""

import argparse
import os
import sys
import tempfile

import hall_sessions as sessions

# tipsnake-headless --replay: 65 the session is refused, 66 the replay differs.
REFUSED, DIFFERS = 65, 66


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--headless", required=True)
    parser.add_argument("--data", required=True)
    a = parser.parse_args()
    failed = []

    def check(condition, message):
        if not condition:
            failed.append(message)
            print("FAIL:", message)

    with tempfile.TemporaryDirectory(prefix="hall-sessions-") as folder:
        def made(file, **how):
            path = os.path.join(folder, file)
            data = sessions.record(path, a.headless, a.data, **how)
            return path, data, sessions.replay(path, a.headless, a.data)

        # (file, how it is made, the games' count, the rows it writes: {row: name typed})
        kinds = [
            ("one.session", {"name": b"Zo\x89"}, 1, {1: b"Zo\x89"}),
            ("eight.session", {"name": b"<script>", "games": 3}, 3, {1: b"<script>", 2: b"<script>", 3: b"<script>"}),
            ("easy.session", {"easy": True, "games": 2}, 2, {}),
            ("eleven.session", {"names": [("G%d" % g).encode() for g in range(1, 11)] + [None]}, 11,
             {g: ("G%d" % g).encode() for g in range(1, 11)}),
            ("idle.session", {"name": b"\x01", "idle_minutes": 30}, 1, {1: b"\x01"}),
        ]
        for file, how, games, rows in kinds:
            path, data, replayed = made(file, **how)
            check(replayed.returncode == 0, "%s: the replay's exit code %d: %s" % (file, replayed.returncode, replayed.stderr))
            check(replayed.games == ["0"] * games, "%s: the games %r" % (file, replayed.games))
            written = {row: name.rstrip(" ").encode("latin-1") for row, (promille, name) in replayed.rows.items()
                       if promille == "0.00"}
            check(written == rows, "%s: the rows of 0.00 %r, wanted %r" % (file, written, rows))
            check(len(data) < 4 << 20, "%s: %d bytes" % (file, len(data)))

        path, data, _ = made("original.session", name=b"Original")
        mutations = {"key": DIFFERS, "frame": DIFFERS, "version": REFUSED, "data": REFUSED, "cut": REFUSED, "noise": REFUSED,
                     "long": DIFFERS}
        for kind, code in mutations.items():
            changed = sessions.MUTATIONS[kind](data)
            check(changed != data, kind + ": the copy is another")
            copy = os.path.join(folder, kind + ".session")
            with open(copy, "wb") as f:
                f.write(changed)
            replayed = sessions.replay(copy, a.headless, a.data)
            check(replayed.returncode == code, "%s: the replay's exit code %d, wanted %d: %s"
                  % (kind, replayed.returncode, code, replayed.stderr))
        claim = sessions.long_claim(data, hours=11)
        check(b"\nend " in claim and len(claim) < 4 << 20, "the long claim is one body: %d bytes" % len(claim))
        many = sessions.record_many(folder, 3, a.headless, a.data)
        check(len({open(p, "rb").read() for p, _ in many}) == 3, "record_many makes different sessions")
    if failed:
        print("%d check(s) failed" % len(failed))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
