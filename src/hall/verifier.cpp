/*
 * Takes one queued job at a time, replays its session in a child process and stores the verdict
 * under the worker's name. Verifier::Run loops over VerifyOne, which claims a job, holds a
 * LeaseKeeper while ReplayInChild works, and then finishes the job. ReplayInChild parses the
 * session first to derive the child's limits, then turns each way the child can end into a
 * Verdict. The keeper's thread and the replaying thread both call the same Store.
 */
#include "hall/verifier.h"

#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "hall/budget.h"
#include "hall/session_check.h"
#include "session/session_folders.h"

namespace tipsnake::hall {

namespace {

// Renews a job's lease every third of it until stopped.
class LeaseKeeper {
 public:
  LeaseKeeper(Store& store, const std::string& id, const VerifierOptions& options)
      : thread_([&store, id, &options, this] {
          std::unique_lock lock(mutex_);
          // With the default 30 s lease this renews every 10 s, so a late renewal still has time
          // left. The 100 ms floor keeps a tiny or zero lease from making the loop spin.
          const auto every = std::chrono::milliseconds(std::max(100, options.leaseSeconds * 1000 / 3));
          while (!done_) {
            if (wake_.wait_for(lock, every, [this] { return done_; })) break;
            // Unlocked during the store call so the destructor can set done_ meanwhile; the
            // predicate is tested before the next wait, so that notification is not lost.
            lock.unlock();
            store.Renew(id, options.worker, options.leaseSeconds);
            lock.lock();
          }
        }) {}
  ~LeaseKeeper() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable wake_;
  bool done_ = false;
  // Declared last because members are built in this order: the thread uses the mutex, condition
  // and flag as soon as it starts.
  std::thread thread_;
};

}  // namespace

Verdict ReplayInChild(const VerifierOptions& options, const std::string& bytes) {
  Verdict refused;
  Limits limits;
  {
    // The parsed session is needed only for its limits: the child reads the bytes itself.
    const auto recorded = ReadSubmission(bytes, *options.released, &refused);
    if (!recorded) return refused;
    limits = ReplayLimits(*recorded);
  }
  const session::ScratchFolder scratch;  // the parent's: removed even when the child is killed
  std::error_code ec;
  std::filesystem::create_directories(scratch.Path(), ec);
  if (ec) return Refusing(Refusal::kVerifierFailed, "The hall could not make a folder for the replay.");
  const ChildResult child = RunLimited({options.replayer.string(), "replay-child", "--data", options.data.string(),
                                        "--scratch", scratch.Path().string()},
                                       bytes, limits);
  switch (child.ending) {
    case ChildResult::Ending::kExited: break;
    case ChildResult::Ending::kCpuLimit:
      return Refusing(Refusal::kOverBudget, "The replay used up the CPU time its length allows.");
    case ChildResult::Ending::kMemoryLimit:
      return Refusing(Refusal::kOverBudget, "The replay used more memory than it is given.");
    case ChildResult::Ending::kWallLimit:
      return Refusing(Refusal::kOverBudget, "The replay took longer than its length allows.");
    case ChildResult::Ending::kSignalled:
      return Refusing(Refusal::kVerifierFailed, "The replay stopped on signal " + std::to_string(child.signal) + ".");
    case ChildResult::Ending::kNotStarted:
      return Refusing(Refusal::kVerifierFailed, "The hall could not start its replay.");
  }
  std::string error;
  // Output counts only after exit code 0; a failed child's output is not parsed.
  const auto verdict = child.exitCode == 0 ? VerdictFromJson(child.output, &error) : std::nullopt;
  if (!verdict) {
    return Refusing(Refusal::kVerifierFailed, "The replay ended without a verdict (exit code " + std::to_string(child.exitCode) + ").");
  }
  return *verdict;
}

bool Verifier::VerifyOne() {
  const auto job = store_.Claim(options_.worker, options_.leaseSeconds);
  if (!job) return false;
  // Attempts 1 to 3 are replayed; a higher count ends the job with a refusal instead of another
  // replay.
  if (job->attempts > kMaxAttempts) {
    store_.Finish(job->id, options_.worker,
                  Refusing(Refusal::kVerifierFailed, "The verification did not finish (tried " + std::to_string(kMaxAttempts) + " times)."));
    return true;
  }
  Verdict verdict;
  {
    // The inner scope joins the renewing thread before Finish, so no renewal runs alongside or
    // after it.
    const LeaseKeeper keeper(store_, job->id, options_);
    verdict = ReplayInChild(options_, job->bytes);
  }
  store_.Finish(job->id, options_.worker, verdict);  // false: the lease ran out and another took it
  return true;
}

void Verifier::Run(const std::atomic<bool>& stop) {
  while (!stop) {
    if (!VerifyOne()) {
      // Sleeps in ten slices, 20 ms each by default, so a stop is noticed within about one slice.
      for (int i = 0; i < 10 && !stop; ++i) std::this_thread::sleep_for(std::chrono::duration<double>(options_.idleSeconds / 10));
    }
  }
}

std::string WorkerName(int thread) {
  char host[256] = {};
  // One byte short of the zeroed buffer, so even a cut-off name stays terminated.
  gethostname(host, sizeof host - 1);
  return std::string(host) + ":" + std::to_string(getpid()) + ":" + std::to_string(thread);
}

}  // namespace tipsnake::hall
