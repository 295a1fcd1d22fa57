#!/usr/bin/env python3
"""The hall's HTTP API and command line on SQLite: kept and recorded sessions accepted with the
entries their replays show, the same bytes again, each damaged copy refused with its reason and
kept out of the hall, the size limit, the ranking's pages and ETag, the session's bytes, and
`send` and `show`."""

import os
import shutil
import re

import hall_processes as hp
import hall_server as hs
import hall_sessions as sessions

VERSION = "Tipsnake 2.2 (port 1)"
MIB = 1 << 20


def problem(f, answer, status, word, what):
    f.equal(answer.status, status, what + ": the status")
    f.check((answer.header("Content-Type") or "").startswith("application/problem+json"),
            what + ": the type is application/problem+json, not %r" % answer.header("Content-Type"))
    try:
        body = answer.json()
    except ValueError:
        f.check(False, what + ": the problem is not JSON: %r" % answer.body[:200])
        return {}
    f.equal(body.get("type"), "/problems/" + word, what + ": the problem's type")
    f.equal(body.get("status"), status, what + ": the problem's status")
    f.check(isinstance(body.get("title"), str) and isinstance(body.get("detail"), str) and body["detail"],
            what + ": the problem has a title and a detail: %r" % body)
    return body


def submit(f, client, data, what):
    """POSTs a new session: 202 at its place; returns its id."""
    sid = hs.session_id(data)
    answer = client.post_session(data)
    f.equal(answer.status, 202, what + ": the answer to the POST")
    f.equal(answer.header("Location"), "/v1/submissions/" + sid, what + ": the Location")
    if answer.status == 202:
        body = answer.json()
        f.equal(body.get("id"), sid, what + ": the id in the 202")
        f.check(body.get("state") in ("queued", "verifying", "accepted", "rejected"),
                what + ": the state in the 202: %r" % body.get("state"))
    return sid


def entries_of(verdict):
    return [(e["game"], float(e["promille"]), e["name"]) for e in verdict.get("entries", [])]


def accepted(f, client, data, wanted, what):
    """Sends a session and checks it is accepted with `wanted` [(game, promille, name)]."""
    sid = submit(f, client, data, what)
    verdict = client.verdict(sid)
    if f.equal(verdict["state"], "accepted", what + ": the verdict (%r)" % verdict.get("reason")):
        f.equal(entries_of(verdict), wanted, what + ": the entries")
        f.equal(verdict.get("version"), VERSION, what + ": the version")
        f.equal(verdict.get("session"), "/v1/submissions/%s/session" % sid, what + ": the session's place")
        f.check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", verdict.get("received", "")) is not None,
                what + ": the time received: %r" % verdict.get("received"))
        f.check(verdict.get("attempts", 0) >= 1, what + ": attempts: %r" % verdict.get("attempts"))
    return sid, verdict


def rejected(f, client, sid, refusal, what):
    verdict = client.verdict(sid)
    f.equal(verdict["state"], "rejected", what + ": the verdict")
    f.equal(verdict.get("refusal"), refusal, what + ": the refusal (%r)" % verdict.get("reason"))
    f.check(isinstance(verdict.get("reason"), str) and verdict["reason"], what + ": a reason: %r" % verdict)
    f.check(not verdict.get("entries"), what + ": a rejected submission has no entries: %r" % verdict.get("entries"))
    return verdict


def body(processes, f):
    a = hp.program_arguments()
    folder = processes.folder
    server = hs.sqlite_server(processes, a)
    client = server.client

    def record(file, **how):
        return sessions.record(os.path.join(folder, file), a.headless, a.data, **how)

    # Kept sessions: the entries their replays end with; an entry of no name typed stands too.
    in_hall = {}  # (submission, game) -> name
    for name in ("hard_game.session", "a_game_with_drinks.session", "desktop_every_screen.session",
                 "easy_info_no_sound.session"):
        path = os.path.join(a.sessions, name)
        replayed = sessions.replay(path, a.headless, a.data)
        f.check(replayed.games, name + ": the replay plays a game: " + replayed.stdout + replayed.stderr)
        names = sessions.names_from_replay(replayed)
        wanted = [(i + 1, float(p), sessions.cp437(n)) for i, (p, n) in enumerate(zip(replayed.games, names))]
        with open(path, "rb") as file:
            data = file.read()
        sid, _ = accepted(f, client, data, wanted, name)
        in_hall.update({(sid, game): n for game, _, n in wanted})

    # Easy games give no entry.
    easy = record("easy.session", games=2, easy=True)
    accepted(f, client, easy, [], "two Easy games")

    # Sessions of our own whose names enter the hall; the same bytes again go to the same place.
    alpha = record("alpha.session", name=b"Alpha", games=2)
    beta = record("beta.session", name=b"Beta")
    for data, name, games in ((alpha, "Alpha", 2), (beta, "Beta", 1)):
        sid, _ = accepted(f, client, data, [(g, 0.0, name) for g in range(1, games + 1)], name)
        in_hall.update({(sid, g): name for g in range(1, games + 1)})
        again = client.post_session(data)
        f.equal(again.status, 303, name + " again: the status")
        f.equal(again.header("Location"), "/v1/submissions/" + sid, name + " again: the Location")

    # Damaged copies: refused, each with its reason, and none of them in the hall.
    original = record("damaged.session", name=b"Damaged")
    refused_ids = []
    for kind in ("cut", "noise"):
        data = sessions.MUTATIONS[kind](original)
        answer = client.post_session(data)
        detail = problem(f, answer, 415, "not-a-session", kind).get("detail", "")
        f.check(re.search(r"\bline \d+: ", detail), kind + ": the detail is the reader's line N: %r" % detail)
        sid = hs.session_id(data)
        refused_ids.append(sid)
        stored = client.submission(sid)
        if f.equal(stored.status, 200, kind + ": the refused submission is kept"):
            f.equal(stored.json().get("refusal"), "not-a-session", kind + ": its refusal")
        f.check(client.get("/v1/submissions/%s/session" % sid).status == 404,
                kind + ": a session the reader refused is kept without its bytes")
    for kind, refusal in (("key", "replay-differs"), ("frame", "replay-differs"), ("version", "other-version"),
                          ("data", "other-data")):
        data = sessions.MUTATIONS[kind](original)
        sid = submit(f, client, data, kind)
        refused_ids.append(sid)
        reason = rejected(f, client, sid, refusal, kind).get("reason", "")
        if refusal == "replay-differs":
            f.check("retrace" in reason, kind + ": the reason says at which retrace: %r" % reason)
        if refusal == "other-data":
            f.check("zlgr2_a1.dat" in reason, kind + ": the reason names the file: %r" % reason)

    # The body's limit: 4 MiB is read (and is no session), one byte more is too large.
    problem(f, client.post_raw(b"x" * (4 * MIB)), 415, "not-a-session", "4 MiB")
    problem(f, client.post_raw(b"x" * (4 * MIB + 1)), 413, "too-large", "4 MiB + 1")
    problem(f, client.post_raw(b"x" * (4 * MIB), chunked=True), 415, "not-a-session", "4 MiB in chunks")
    problem(f, client.post_raw(b"x" * (16 * MIB), chunked=True), 413, "too-large", "16 MiB in chunks")

    # The ranking: one row a page, following Link rel="next", is the whole ranking in its order.
    whole = client.get("/v1/hall")
    f.equal(whole.status, 200, "GET /v1/hall")
    rows = whole.json()["entries"]
    f.equal({(r["submission"], r["game"]): r["name"] for r in rows}, in_hall, "the hall's rows")
    f.check(not any(r["submission"] in refused_ids for r in rows), "no damaged copy in the hall")
    received = {r["submission"]: client.submission(r["submission"]).json()["received"] for r in rows}
    order = sorted(rows, key=lambda r: (-float(r["promille"]), received[r["submission"]], r["submission"], r["game"]))
    f.equal([(r["submission"], r["game"]) for r in rows], [(r["submission"], r["game"]) for r in order],
            "the ranking's order")
    for r in rows:
        f.equal(r.get("version"), VERSION, "a row's version")
        f.equal(r.get("date"), received[r["submission"]][:10], "a row's date")
    paged, path, pages = [], "/v1/hall?limit=1", 0
    while path and pages <= len(rows):
        page = client.get(path)
        f.equal(page.status, 200, "GET " + path)
        entries = page.json()["entries"]
        f.check(len(entries) <= 1, "a page of limit=1 has one row: %r" % entries)
        paged += entries
        path, pages = hs.next_link(page), pages + 1
    f.equal(paged, rows, "the rows page by page")
    f.equal(pages, len(rows), "one page a row")
    for query in ("limit=0", "limit=101", "limit=x", "after=nonsense", "after=%s.x" % ("0" * 64)):
        problem(f, client.get("/v1/hall?" + query), 400, "bad-query", "?" + query)
    problem(f, client.get("/v1/submissions/not-an-id"), 400, "bad-id", "a bad id")
    problem(f, client.get("/v1/submissions/" + hs.session_id(alpha).upper()), 400, "bad-id", "an id in capitals")
    problem(f, client.get("/v1/submissions/" + "0" * 64), 404, "no-such-submission", "an unknown id")

    # ETag: the same ranking is not sent again; a new entry changes it.
    etag = whole.header("ETag")
    if f.check(etag, "GET /v1/hall has an ETag"):
        f.equal(client.get("/v1/hall", {"If-None-Match": etag}).status, 304, "If-None-Match with the ETag")
        gamma = record("gamma.session", name=b"Gamma")
        sid, _ = accepted(f, client, gamma, [(1, 0.0, "Gamma")], "Gamma")
        in_hall[(sid, 1)] = "Gamma"
        after = client.get("/v1/hall", {"If-None-Match": etag})
        f.equal(after.status, 200, "If-None-Match with the old ETag after a new entry")
        f.check(after.header("ETag") and after.header("ETag") != etag, "a new ETag: %r" % after.header("ETag"))

    # The session's bytes as they were sent, for ever.
    got = client.get("/v1/submissions/%s/session" % hs.session_id(alpha))
    f.equal(got.status, 200, "GET the session")
    f.check(got.body == alpha, "the session's bytes are the ones sent")
    cache = got.header("Cache-Control") or ""
    f.check("immutable" in cache and "public" in cache and "max-age=31536000" in cache,
            "the session's Cache-Control: %r" % cache)

    # The command line.
    delta = os.path.join(folder, "delta.session")
    sessions.record(delta, a.headless, a.data, name=b"Delta")
    sent = hp.run_command([a.hall, "send", delta, "--to", client.url])
    f.equal(sent.returncode, 0, "send of a good session (%s)" % sent.stderr.decode(errors="replace"))
    f.check(b"accepted" in sent.stdout and b"Delta" in sent.stdout, "send says the verdict: %r" % sent.stdout)
    in_hall[(hs.session_id(open(delta, "rb").read()), 1)] = "Delta"
    bad = os.path.join(folder, "bad.session")
    with open(bad, "wb") as file:
        file.write(sessions.changed_frame(record("bad-original.session", name=b"Bad")))
    sent = hp.run_command([a.hall, "send", bad, "--to", client.url])
    f.equal(sent.returncode, 1, "send of a session that replays otherwise (%s)" % sent.stderr.decode(errors="replace"))
    f.check(b"replay-differs" in sent.stdout, "send says the refusal: %r" % sent.stdout)
    noise = os.path.join(folder, "noise.session")
    with open(noise, "wb") as file:
        file.write(sessions.noise(seed=22))
    f.equal(hp.run_command([a.hall, "send", noise, "--to", client.url]).returncode, 1, "send of noise")
    nobody = "http://127.0.0.1:%d" % hs.free_port()
    f.equal(hp.run_command([a.hall, "send", delta, "--to", nobody]).returncode, 2, "send to no server")
    no_settings = dict(os.environ, XDG_CONFIG_HOME=os.path.join(folder, "no-config"))  # no hall = line either
    f.equal(hp.run_command([a.hall, "send", delta], env=no_settings).returncode, 64, "send without --to")
    shown = hp.run_command([a.hall, "show", "--from", client.url])
    f.equal(shown.returncode, 0, "show (%s)" % shown.stderr.decode(errors="replace"))
    text = shown.stdout.decode("utf-8", errors="replace")
    for name in sorted(set(in_hall.values()) - {""}):
        f.check(name in text, "show lists %s:\n%s" % (name, text))
    f.check("Damaged" not in text and "Bad" not in text, "show lists no refused name")

    page = client.get("/")
    f.equal(page.status, 200, "GET /")
    f.check((page.header("Content-Type") or "").startswith("text/html"), "GET / is HTML")
    for name in set(in_hall.values()):
        f.check((name or "(no name)").encode() in page.body, "the page shows %r" % name)
    f.check(server.alive(), "the server still runs")
    # A second hall on the same port is refused, not given a share of its connections.
    other_db = "sqlite:" + os.path.join(folder, "second.db")
    second = hp.run_command([a.hall, "serve", "--listen", "127.0.0.1:%d" % client.port, "--database", other_db,
                             "--data", a.data, "--workers", "0"], timeout=60)
    f.equal(second.returncode, 1, "a second serve on the port in use")
    f.check(b"cannot listen on" in second.stderr, "the second serve says why: %r" % second.stderr[-200:])

    # The release check: every accepted session replays to its entries again with this build,
    # and one made with other data files no longer does.
    again = hp.run_command([a.hall, "reverify", "--database", server.database, "--data", a.data])
    f.equal(again.returncode, 0, "reverify (%s)" % again.stdout.decode(errors="replace"))
    f.check(b"all reproduce" in again.stdout, "reverify says all reproduce: %r" % again.stdout)
    other = os.path.join(folder, "other-data")
    shutil.copytree(a.data, other)
    with open(os.path.join(other, "zlgr22.doc"), "ab") as file:
        file.write(b"\r\n")
    rotten = hp.run_command([a.hall, "reverify", "--database", server.database, "--data", other])
    f.equal(rotten.returncode, 1, "reverify with other data files")
    f.check(b"no longer reproduces" in rotten.stdout and b"zlgr22.doc" in rotten.stdout,
            "reverify names what no longer reproduces: %r" % rotten.stdout[-300:])

    # Past --per-minute, 429 with the seconds to wait.
    strict = hs.sqlite_server(processes, a, name="serve-strict", options=["--per-minute", "3"])
    statuses = [strict.client.post_session(sessions.noise(size=100, seed=n)).status for n in range(3)]
    f.equal(statuses, [415] * 3, "three submissions in a minute")
    too_many = strict.client.post_session(beta)
    problem(f, too_many, 429, "too-many", "the fourth in a minute")
    f.check((too_many.header("Retry-After") or "").isdigit(), "429's Retry-After: %r" % too_many.header("Retry-After"))


if __name__ == "__main__":
    hp.main_of(body)
