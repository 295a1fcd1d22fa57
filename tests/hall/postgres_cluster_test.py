#!/usr/bin/env python3
"""The hall on one PostgreSQL database shared by two servers and three workers: 300 submissions
(ten copies of each of 30 sessions, shuffled) sent at once to both servers end as 30 accepted
submissions with their entries once each, while a worker is killed in the middle of a replay
(its job comes back when its lease ends) and the database restarts.

Run under tests/support/private_postgres.sh, which gives the database and the restart."""

import os
import random
import signal
import threading
import time

import hall_processes as hp
import hall_server as hs
import hall_sessions as sessions

COPIES = 10
SHORT, LONG = 26, 3     # recorded sessions, with the kept ten minutes of games: 30
LONG_HOURS = 5          # in the menu: seconds of replay each, long enough to be killed in
LEASE = 3
SENDERS = 8


def record_all(folder, a):
    """[(path, [(game, promille, name)])]: 26 short sessions, 3 long ones, and the kept ten
    minutes of Hard games (nine games, no name typed)."""
    made = []
    jobs = [("short_%02d" % i, ("S%d" % i).encode(), 0) for i in range(SHORT)]
    jobs += [("long_%d" % i, ("L%d" % i).encode(), LONG_HOURS * 60) for i in range(LONG)]
    errors = []

    def record(job):
        file, name, idle = job
        path = os.path.join(folder, file + ".session")
        try:
            sessions.record(path, a.headless, a.data, name=name, idle_minutes=idle)
            made.append((path, [(1, 0.0, name.decode())]))
        except Exception as e:  # said below, in the main thread
            errors.append(e)

    threads = [threading.Thread(target=lambda j=j: record(j)) for j in jobs]
    for t in threads:
        t.start()
    for t in threads:
        t.join()
    if errors:
        raise errors[0]
    kept = os.path.join(a.sessions, "ten_minutes_of_hard_games.session")
    replayed = sessions.replay(kept, a.headless, a.data)
    made.append((kept, [(g, float(p), "") for g, p in enumerate(replayed.games, 1)]))
    return sorted(made)


def replaying_worker(workers, since=0.5):
    """A worker whose replay child has run `since` seconds at least, or None."""
    ticks = os.sysconf("SC_CLK_TCK")
    with open("/proc/uptime") as f:
        uptime = float(f.read().split()[0])
    for worker in workers:
        if worker.poll() is not None:
            continue
        for pid, _ in hp.descendants(worker.pid):
            try:
                with open("/proc/%d/stat" % pid) as f:
                    started = int(f.read().rsplit(")", 1)[1].split()[19]) / ticks
            except (OSError, IndexError, ValueError):
                continue
            if uptime - started >= since:
                return worker
    return None


def body(processes, f):
    a = hp.program_arguments()
    url = os.environ.get("TIPSNAKE_TEST_POSTGRES_URL")
    restart = os.environ.get("TIPSNAKE_TEST_POSTGRES_RESTART")
    if not url or not restart:
        print("skipped: no private PostgreSQL (run under tests/support/private_postgres.sh)")
        return hp.SKIP
    folder = processes.folder
    made = record_all(folder, a)
    f.equal(len(made), 30, "sessions made")
    wanted, files = {}, {}
    for path, entries in made:
        with open(path, "rb") as file:
            data = file.read()
        wanted[hs.session_id(data)] = (data, entries)
        files[hs.session_id(data)] = os.path.basename(path)

    limits = hs.NO_RATE_LIMITS + ["--lease", str(LEASE)]
    servers = [hs.HallServer(processes, a.hall, a.data, url, name="serve%d" % i, options=limits).start()
               for i in range(2)]
    workers = [processes.start("worker%d" % i, [a.hall, "verify", "--database", url, "--lease", str(LEASE),
                                                "--data", a.data]) for i in range(3)]

    sends = [sid for sid in wanted for _ in range(COPIES)]
    random.Random(2027).shuffle(sends)
    answers = []  # (sid, status, Location)
    lock = threading.Lock()
    retried = []

    def sender(k):
        for n in range(k, len(sends), SENDERS):
            sid = sends[n]
            client = servers[n % 2].client
            # A POST cut off by the database's restart is sent again, as a player's client would.
            for attempt in range(60):
                try:
                    answer = client.post_session(wanted[sid][0])
                except OSError:
                    answer = None
                if answer is not None and answer.status < 500:
                    break
                with lock:
                    retried.append((sid, answer and answer.status))
                time.sleep(0.5)
            with lock:
                answers.append((sid, answer and answer.status, answer and answer.header("Location")))

    threads = [threading.Thread(target=sender, args=(k,)) for k in range(SENDERS)]
    for t in threads:
        t.start()
    try:
        # A worker killed while it replays; its job waits for the lease to end.
        victim = hp.wait_for(lambda: replaying_worker(workers), 120, "a worker in the middle of a replay", 0.02)
        verifying = [sid for sid in wanted if servers[0].client.submission(sid).json().get("state") == "verifying"]
        f.check(verifying, "a submission is verifying when the worker is killed")
        orphans = hp.descendants(victim.pid)
        victim.send_signal(signal.SIGKILL)
        victim.wait()
        workers.append(processes.start("worker3", [a.hall, "verify", "--database", url, "--lease", str(LEASE),
                                                   "--data", a.data]))
        try:
            hp.wait_for(lambda: not any(pid_alive(p) for p, _ in orphans), 10, "the killed worker's child to end")
        except TimeoutError:
            f.check(False, "the killed worker's replay child runs on: %r" % orphans)

        # The database restarts with jobs still to do.
        waiting = [sid for sid in wanted
                   if servers[0].client.submission(sid).json().get("state") in ("queued", "verifying")]
        f.check(waiting, "submissions wait for their verdict when the database restarts")
        hp.say("killed a worker with %d submission(s) verifying; the database restarts with %d waiting, %d of %d POSTs answered"
               % (len(verifying), len(waiting), len(answers), len(sends)))
        restarted = processes.run_for_outside(restart)
        f.equal(restarted.returncode, 0, "the database's restart: %s" % restarted.stdout.decode(errors="replace"))
    finally:
        for t in threads:
            t.join()

    f.equal(len(answers), len(sends), "every POST answered")
    for sid, status, location in answers:
        f.check(status in (202, 303) and location == "/v1/submissions/" + sid,
                "a POST of %s answered %r at %r" % (sid[:12], status, location))
    if retried:
        hp.say("POSTs sent again after the database's restart: %d" % len(retried))

    client = servers[1].client

    def all_verified():
        states = {sid: client.submission(sid).json() for sid in wanted}
        return states if all(s["state"] in ("accepted", "rejected") for s in states.values()) else None

    states = hp.wait_for(all_verified, 240, "every submission's verdict", 0.5)
    for sid, state in states.items():
        what = files[sid]
        if f.equal(state["state"], "accepted", "%s: the verdict (%r)" % (what, state.get("reason"))):
            f.equal([(e["game"], float(e["promille"]), e["name"]) for e in state["entries"]], wanted[sid][1],
                    what + ": the entries")
    attempts = sorted(s.get("attempts", 0) for s in states.values())
    hp.say("attempts of the 30 submissions: %s" % attempts)
    f.check(attempts[-1] >= 2,
            "the killed worker's job was taken again: attempts %r" % attempts)

    for server in servers:
        rows = hs.hall_rows(server.client)
        keys = [(r["submission"], r["game"]) for r in rows]
        f.equal(len(keys), len(set(keys)), server.name + ": no entry twice in the hall")
        f.equal(sorted(keys), sorted((sid, g) for sid, (_, entries) in wanted.items() for g, _, _ in entries),
                server.name + ": the hall's entries")
        f.check(server.alive(), server.name + " still runs")
    f.check(all(w.poll() is None for w in workers if w is not victim), "the other workers still run")


def pid_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


if __name__ == "__main__":
    hp.main_of(body)
