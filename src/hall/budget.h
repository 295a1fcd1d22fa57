#pragma once
#include "hall/sandbox.h"
#include "session/session_file.h"

// How much a replay of a session may take. A session says how long it played (its retraces and
// its clock); its replay gets CPU time for a pace far slower than the replay's own, plus a
// start-up allowance, and a session that claims more than ten hours is not played at all.
namespace tipsnake::hall {

inline constexpr double kMaxPlaySeconds = 10 * 3600;

// The play time a session claims, in seconds: its retraces at the VGA's 70 a second, or its
// clock at its last event, whichever is more.
double ClaimedPlaySeconds(const session::Session& session);
bool OverPlayLimit(const session::Session& session);
Limits ReplayLimits(const session::Session& session);

}  // namespace tipsnake::hall
