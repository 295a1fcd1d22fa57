#pragma once
// What the page (web_watch_library.js) does for a replay it shows: the pace its visitor chose,
// and what the page shows of the replay (how far it is, the games' promille, its verdict).

extern "C" {
// The pace the visitor chose: the rate into `rate` (2 is twice as fast as recorded), and as the
// result 1 while paused, else 0.
int web_replay_pace(double* rate);
// The replay has reached this retrace of the recording's `total`.
void web_watch_progress(double retrace, double total);
// The replay's game number `game` (from 1, Easy games counted) ended with this promille (the
// session's text of it), in Hard mode or not.
void web_watch_game(int game, const char* promille, int hard);
// How the replay ended: kind 0 the same frames as recorded, 1 it differs (`text` says where),
// 2 the session was refused before it played (`text` says why).
void web_watch_verdict(int kind, const char* text);
}
