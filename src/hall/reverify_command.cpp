/*
 * Replays the stored session of each accepted id in a child process, one after another, and
 * compares the entries it proves now with those in the stored verdict. Ids that fail are printed
 * with a reason, and the exit code is 1 if there are such ids or the database does not open.
 */
#include <iostream>

#include "hall/commands.h"
#include "hall/store.h"
#include "hall/verifier.h"

namespace tipsnake::hall {

namespace {

// Position counts: the same entries in another order are not the same, nor is a promille of 500
// against 501.
bool SameEntries(const std::vector<Entry>& a, const std::vector<Entry>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].game != b[i].game || a[i].promille != b[i].promille || a[i].name != b[i].name) return false;
  }
  return true;
}

}  // namespace

// Every accepted entry replayed again by this build: the release check that no entry rots.
int Reverify(const ServeOptions& options) {
  const std::string url = options.database.empty() ? "sqlite:" + DefaultDatabase().string() : options.database;
  std::string error;
  auto store = OpenStore(url, &error);
  if (!store || !store->Prepare(&error)) {
    std::cerr << "tipsnake-hall: cannot open the database: " << error << "\n";
    return 1;
  }
  const VerifierOptions verifier{options.data, std::make_shared<const ReleasedData>(options.data), options.replayer, WorkerName(0), options.leaseSeconds, 0};
  int checked = 0, rotten = 0;
  for (const std::string& id : store->Accepted()) {
    const auto stored = store->Find(id);
    const auto bytes = store->SessionBytes(id);
    ++checked;
    const Verdict now = bytes ? ReplayInChild(verifier, *bytes) : Verdict{};
    if (stored && now.accepted && SameEntries(now.entries, stored->verdict.entries)) continue;
    ++rotten;
    // The missing session is tested first, since no replay ran then and `now` is only a default
    // Verdict.
    std::cout << id << ": no longer reproduces: "
              << (!bytes ? "its session is not kept" : now.accepted ? "it proves other entries now" : now.reason) << "\n";
  }
  std::cout << checked << " accepted sessions replayed, " << (rotten == 0 ? "all reproduce" : std::to_string(rotten) + " do not") << "\n";
  return rotten == 0 ? 0 : 1;
}

}  // namespace tipsnake::hall
