#pragma once
#include <atomic>
#include <filesystem>
#include <memory>
#include <string>

#include "hall/session_check.h"
#include "hall/store.h"

// A verifier worker: takes a job from the queue, replays it in a limited, locked-down child,
// keeps its lease alive meanwhile and stores the verdict. Under SQLite the server runs these in
// threads of its own; under PostgreSQL `tipsnake-hall verify` runs them anywhere.
namespace tipsnake::hall {

inline constexpr int kMaxAttempts = 3;

struct VerifierOptions {
  std::filesystem::path data;      // the released data set
  std::shared_ptr<const ReleasedData> released;  // its checksums (never null)
  std::filesystem::path replayer;  // the program run as `PATH replay-child --data D --scratch S`
  std::string worker;              // this worker's name in the queue (host, process, thread)
  int leaseSeconds = 30;
  double idleSeconds = 0.2;        // how long it waits before asking for work again
};

// The verdict of a child's run: its own, or the limit that stopped it.
Verdict ReplayInChild(const VerifierOptions& options, const std::string& bytes);

class Verifier {
 public:
  Verifier(Store& store, VerifierOptions options) : store_(store), options_(std::move(options)) {}
  // Verifies one job when there is one; false when the queue was empty.
  bool VerifyOne();
  // Verifies jobs until `stop` is set.
  void Run(const std::atomic<bool>& stop);

 private:
  Store& store_;
  VerifierOptions options_;
};

// A name for this process's workers: the host name and process id.
std::string WorkerName(int thread);

}  // namespace tipsnake::hall
