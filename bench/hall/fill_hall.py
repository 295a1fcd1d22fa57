#!/usr/bin/env python3
"""Sessions for bench/hall/read-hall.sh, and their submission to a running tipsnake-hall.

    fill_hall.py record FOLDER COUNT --prefix P --headless PATH --data DIR --fixtures DIR
                 [--games G] [--idle-minutes M]
    fill_hall.py submit URL FILE... [--wait SECONDS]
    fill_hall.py states URL FILE...

record makes COUNT distinct sessions (the names P000, P001, ... typed at each of their G games'
name entries, M virtual minutes in the menu at the end) with the tests' session fixtures
(tests/hall/hall_sessions.py in the fixtures folder), several at once. submit sends each file
and, with --wait, waits until every one has its verdict; states counts them by state. Both print
one line: the counts by state and the accepted entries.
"""

import argparse
import concurrent.futures
import hashlib
import http.client
import json
import os
import sys
import time
import urllib.parse


def record_all(folder, count, prefix, headless, data, fixtures, games, idle_minutes):
    sys.path.insert(0, fixtures)
    sys.dont_write_bytecode = True  # nothing written into the source tree
    import hall_sessions  # the tests' own recording of sessions

    os.makedirs(folder, exist_ok=True)

    def one(i):
        name = ("%s%03d" % (prefix, i)).encode()
        path = os.path.join(folder, "%s.session" % name.decode())
        hall_sessions.record(path, headless, data, name=name, games=games, idle_minutes=idle_minutes)
        return path

    with concurrent.futures.ThreadPoolExecutor(max_workers=min(8, os.cpu_count() or 1)) as pool:
        for path in pool.map(one, range(count)):
            print(path)


class Hall:
    def __init__(self, url):
        parts = urllib.parse.urlsplit(url)
        self.connection = http.client.HTTPConnection(parts.hostname, parts.port, timeout=30)

    def request(self, method, path, body=None):
        self.connection.request(method, path, body=body)
        answer = self.connection.getresponse()
        return answer.status, answer.read()

    def submission(self, sid):
        status, body = self.request("GET", "/v1/submissions/" + sid)
        return json.loads(body) if status == 200 else {"state": "missing (%d)" % status}


def session_ids(files):
    ids = []
    for path in files:
        with open(path, "rb") as f:
            ids.append(hashlib.sha256(f.read()).hexdigest())
    return ids


def tally(hall, ids):
    states, entries = {}, 0
    for sid in ids:
        s = hall.submission(sid)
        states[s["state"]] = states.get(s["state"], 0) + 1
        entries += len(s.get("entries", []))
    return states, entries


def report(states, entries):
    print(" ".join("%s %d" % kv for kv in sorted(states.items())), "entries %d" % entries)


def submit(url, files, wait):
    hall = Hall(url)
    for path in files:
        with open(path, "rb") as f:
            status, body = hall.request("POST", "/v1/submissions", f.read())
        if status not in (202, 303):
            sys.exit("%s: the hall answered %d: %s" % (path, status, body[:300].decode(errors="replace")))
    ids = session_ids(files)
    deadline = time.monotonic() + wait
    while True:
        states, entries = tally(hall, ids)
        done = states.get("accepted", 0) + states.get("rejected", 0) == len(ids)
        if done or time.monotonic() > deadline:
            break
        time.sleep(0.2)
    report(states, entries)
    return 0 if done or wait == 0 else 1


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    sub = parser.add_subparsers(dest="command", required=True)
    rec = sub.add_parser("record")
    rec.add_argument("folder")
    rec.add_argument("count", type=int)
    rec.add_argument("--prefix", required=True)
    rec.add_argument("--headless", required=True)
    rec.add_argument("--data", required=True)
    rec.add_argument("--fixtures", required=True)
    rec.add_argument("--games", type=int, default=1)
    rec.add_argument("--idle-minutes", type=float, default=0.0)
    send = sub.add_parser("submit")
    send.add_argument("url")
    send.add_argument("files", nargs="+")
    send.add_argument("--wait", type=float, default=0.0)
    count = sub.add_parser("states")
    count.add_argument("url")
    count.add_argument("files", nargs="+")
    a = parser.parse_args(argv)
    if a.command == "record":
        record_all(a.folder, a.count, a.prefix, a.headless, a.data, a.fixtures, a.games, a.idle_minutes)
        return 0
    if a.command == "submit":
        return submit(a.url, a.files, a.wait)
    report(*tally(Hall(a.url), session_ids(a.files)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
