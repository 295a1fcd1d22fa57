#!/usr/bin/env python3
"""The hall's budgets: a session that claims over ten hours of play is refused before any replay,
and a replaying child that spins, allocates without end or sleeps is stopped by its limit with
the refusal over-budget (one that fails on its own: verifier-failed), the server answering
afterwards and nothing of the child left running."""

import os
import stat
import threading

import hall_processes as hp
import hall_server as hs
import hall_sessions as sessions

# What the child does instead of a replay, and the refusal that must come of it.
MISBEHAVIOURS = (("spin", "over-budget"), ("allocate", "over-budget"), ("sleep", "over-budget"),
                 ("exit 3", "verifier-failed"))


def replayer(folder, child, how):
    """A program for --replayer that is the misbehaving child doing `how` with whatever the
    server passes it."""
    path = os.path.join(folder, "replayer-" + how.replace(" ", "-"))
    with open(path, "w") as f:
        f.write("#!/bin/sh\nexec '%s' %s \"$@\"\n" % (child, how))
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR)
    return path


def body(processes, f):
    a = hp.program_arguments(("--child", "the tipsnake-test-misbehaving-child program"))
    folder = processes.folder
    good = sessions.record(os.path.join(folder, "good.session"), a.headless, a.data, name=b"Budget")

    server = hs.sqlite_server(processes, a, workers=1)
    hp.say("the server answers on port %d" % server.client.port)
    client = server.client
    claim = sessions.long_claim(good, hours=11)
    f.check(len(claim) < 4 << 20, "the long claim fits the body's limit: %d bytes" % len(claim))
    sid = hs.session_id(claim)
    f.equal(client.post_session(claim).status, 202, "eleven hours: the POST")
    verdict = client.verdict(sid)
    hp.say("eleven hours: %s (%s)" % (verdict.get("refusal"), verdict.get("reason")))
    f.equal((verdict["state"], verdict.get("refusal")), ("rejected", "over-budget"),
            "eleven hours: the verdict (%r)" % verdict.get("reason"))
    f.equal(verdict.get("attempts"), 0, "eleven hours: no worker took it")
    f.check(client.get("/v1/submissions/%s/session" % sid).status in (200, 404), "eleven hours: its session")
    # A client that stops sending in the middle of its body is cut off, and so is one that sends
    # a byte every 4 s; the others are served meanwhile.
    slow = {}
    threads = [threading.Thread(target=lambda: slow.update(stalled=client.stalled_post(timeout=30))),
               threading.Thread(target=lambda: slow.update(trickling=client.stalled_post(every=4, timeout=30)))]
    for thread in threads:
        thread.start()
    f.equal(client.get("/v1/hall").status, 200, "the hall answers beside slow clients")
    for thread in threads:
        thread.join()
    for how in ("stalled", "trickling"):
        seconds = slow.get(how)
        hp.say("a %s client: %s" % (how, "cut off after %.1f s" % seconds if seconds else "not cut off"))
        f.check(seconds is not None, "a %s client is cut off" % how)

    f.equal(client.post_session(good).status, 202, "a good session after it")
    f.equal(client.verdict(hs.session_id(good))["state"], "accepted", "a good session after it: the verdict")
    server.stop()

    for how, refusal in MISBEHAVIOURS:
        hp.say(how + ": a server whose replaying child does that")
        server = hs.sqlite_server(processes, a, name="serve-" + how.replace(" ", "-"), workers=1,
                                  options=["--replayer", replayer(folder, a.child, how)])
        client = server.client
        f.equal(client.post_session(good).status, 202, how + ": the POST")
        verdict = client.verdict(hs.session_id(good), timeout=240)
        hp.say("%s: %s (%s)" % (how, verdict.get("refusal"), verdict.get("reason")))
        f.equal((verdict["state"], verdict.get("refusal")), ("rejected", refusal),
                how + ": the verdict (%r)" % verdict.get("reason"))
        f.equal(client.get("/v1/hall").status, 200, how + ": the server answers afterwards")
        f.equal(client.get("/").status, 200, how + ": the page afterwards")
        # The verdict is stored once the child has ended; nothing of it may run on.
        try:
            hp.wait_for(lambda: not hp.descendants(server.process.pid), 10, how + ": the child to be gone")
        except TimeoutError:
            f.check(False, how + ": left running by the server: %r" % hp.descendants(server.process.pid))
        f.check(server.alive(), how + ": the server still runs")
        server.stop()


if __name__ == "__main__":
    hp.main_of(body)
