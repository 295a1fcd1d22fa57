#pragma once
// What the page (web_runs_library.js) does with the program's run: it keeps the session in the
// browser's storage and, when told, offers to send it to a hall of fame.
extern "C" {
// The run's session as text, ended as of now or at the program's end (`ended`), with the best
// promille of its Hard games (NaN when it has none), whether its high-score table changed, and
// whether a Hard game's promille has just entered the table (the page then offers to send it).
void web_run_keep(const char* session, double bestHard, int enteredTable, int ended, int offer);
// Whether the page has asked for the run as it is now (to send it) since it was last kept.
int web_run_wanted();
}
