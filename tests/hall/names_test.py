#!/usr/bin/env python3
"""Typed names reach the hall as the characters code page 437 draws for them: quotes,
apostrophes, markup, SQL and bytes outside ASCII come back whole in the JSON and escaped in the
page. A game that asks for no name takes the name of the game before it."""

import html
import os

import hall_processes as hp
import hall_server as hs
import hall_sessions as sessions

NAMES = [b'"Q"uote"', b"O'Neil", b"<script>", b"';--", b"a\\b", b"\x84\x94\x01", b"\xe1\x7f\xae\xaf",
         b"Ren&amp", b"\x80\xff\x9b"]
SCRIPT_TAG = b"<script>"


def body(processes, f):
    a = hp.program_arguments()
    folder = processes.folder
    server = hs.sqlite_server(processes, a)
    client = server.client
    before = client.get("/")
    f.equal(before.status, 200, "GET / before")
    tags_before = before.body.count(SCRIPT_TAG)

    wanted = {}  # (submission, game) -> name
    for i, typed in enumerate(NAMES):
        data = sessions.record(os.path.join(folder, "name_%d.session" % i), a.headless, a.data, name=typed)
        sid = hs.session_id(data)
        answer = client.post_session(data)
        f.equal(answer.status, 202, "%r: the POST" % typed)
        verdict = client.verdict(sid)
        name = sessions.cp437(typed)
        f.equal(verdict["state"], "accepted", "%r: the verdict (%r)" % (typed, verdict.get("reason")))
        f.equal([e["name"] for e in verdict.get("entries", [])], [name], "%r: the submission's name" % typed)
        wanted[(sid, 1)] = name

    # Ten games take the ten rows of the table, each with its own name; the eleventh does not
    # rank, asks for no name and takes the tenth's.
    typed = [("G%d" % g).encode() for g in range(1, 11)] + [None]
    data = sessions.record(os.path.join(folder, "eleven.session"), a.headless, a.data, names=typed)
    replayed = sessions.replay(os.path.join(folder, "eleven.session"), a.headless, a.data)
    f.equal(len(replayed.games), 11, "the session of eleven games replays eleven: " + replayed.stdout)
    sid = hs.session_id(data)
    f.equal(client.post_session(data).status, 202, "eleven games: the POST")
    verdict = client.verdict(sid)
    names = ["G%d" % g for g in range(1, 11)] + ["G10"]
    f.equal([(e["game"], e["name"]) for e in verdict.get("entries", [])], list(enumerate(names, 1)),
            "eleven games: the names")
    wanted.update({(sid, g): n for g, n in enumerate(names, 1)})

    rows = hs.hall_rows(client)
    f.equal({(r["submission"], r["game"]): r["name"] for r in rows}, wanted, "the hall's names")

    page = client.get("/")
    f.equal(page.status, 200, "GET /")
    text = page.body.decode("utf-8", errors="strict")
    f.equal(page.body.count(SCRIPT_TAG), tags_before, "no name's <script> in the page")
    f.check("&lt;script&gt;" in text, "the page shows <script> escaped")
    f.check("Ren&amp;amp" in text, "the page shows a typed & escaped")
    shown = html.unescape(text)
    for name in wanted.values():
        f.check(name in shown, "the page shows %r" % name)

    listed = hp.run_command([a.hall, "show", "--from", client.url])
    f.equal(listed.returncode, 0, "show")
    out = listed.stdout.decode("utf-8", errors="replace")
    for name in (sessions.cp437(b"\x84\x94\x01"), "O'Neil", "<script>"):
        f.check(name in out, "show lists %r:\n%s" % (name, out))


if __name__ == "__main__":
    hp.main_of(body)
