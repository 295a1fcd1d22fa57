/*
 * Puts one store under simultaneous use: six workers and a reader on one queue, four openings of
 * the same new place, and calls made while the database restarts. Jobs pass through Add, Claim and
 * Finish, and Finish is given the name that claimed the job. Lost or doubled work shows in the
 * totals compared at the end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <set>
#include <thread>

#include "store_fixture.h"

namespace tipsnake::hall::testing {
namespace {

TEST_P(StoreContract, ManyWorkersClaimEachJobExactlyOnce) {
  constexpr int kJobs = 50;
  constexpr int kWorkers = 6;
  // Up to four jobs share a second, such as numbers 4 to 7 at +1, so the workers also compete over
  // ties.
  for (int n = 1; n <= kJobs; ++n) ASSERT_TRUE(store_->Add(Queued(n, 1'800'000'000 + n / 4)));
  std::vector<std::vector<std::string>> claimed(kWorkers);
  std::atomic<int> finished = 0;
  std::atomic<bool> working = true;
  std::atomic<int> reads = 0;
  // A reader of the ranking beside the workers, as the server's handlers are.
  std::thread reader([&] {
    while (working) {
      EXPECT_LE(store_->Hall(50, std::nullopt).size(), static_cast<std::size_t>(kJobs));
      store_->HallRevision();
      ++reads;
    }
  });
  std::vector<std::thread> workers;
  for (int w = 0; w < kWorkers; ++w) {
    workers.emplace_back([&, w] {
      const std::string name = "worker-" + std::to_string(w);
      while (std::optional<Job> job = store_->Claim(name, 60)) {
        EXPECT_EQ(job->attempts, 1);
        // Each worker appends to its own vector, so no lock is needed.
        claimed[w].push_back(job->id);
        if (store_->Finish(job->id, name, AcceptedWith({EntryOf(1, 1000 + w, name)}))) ++finished;
      }
    });
  }
  for (std::thread& t : workers) t.join();
  // Lowered only after the workers are joined, so the reader keeps reading beside them to the end.
  working = false;
  reader.join();

  std::vector<std::string> all;
  for (const auto& ids : claimed) all.insert(all.end(), ids.begin(), ids.end());
  std::sort(all.begin(), all.end());
  // Sorting brings equal ids together. No equal neighbours and a size of 50 together mean that
  // each job was claimed exactly once.
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end()) << "a job was claimed twice";
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kJobs));
  EXPECT_EQ(finished, kJobs);
  EXPECT_EQ(store_->Accepted().size(), static_cast<std::size_t>(kJobs));
  EXPECT_EQ(store_->Hall(kMostHallRows, std::nullopt).size(), static_cast<std::size_t>(kJobs));
  EXPECT_GT(reads, 0);
}

TEST_P(StoreContract, PreparesAtOnceFromSeveralProcessesAndAgainLater) {
  const std::string url = FreshUrl();
  std::vector<std::unique_ptr<Store>> stores(4);
  std::vector<std::thread> starting;
  // All four prepare the same empty place at once, each thread filling its own element.
  for (auto& s : stores) starting.emplace_back([&] { s = Open(url); });
  for (std::thread& t : starting) t.join();
  for (const auto& s : stores) ASSERT_TRUE(s);
  ASSERT_TRUE(stores[0]->Add(Queued(1, 1'800'000'000)));
  // A further opening finds the place already prepared and must leave the job in it.
  EXPECT_TRUE(Open(url)->Find(IdOf(1)));
  EXPECT_EQ(stores[3]->HallRevision(), stores[0]->HallRevision());
}

// PostgreSQL restarted under a running store (TIPSNAKE_TEST_POSTGRES_RESTART, which
// private_postgres.sh sets): every operation carries on on new connections, and a verdict
// finished across the restart is kept.
TEST_P(StoreContract, CarriesOnAcrossADatabaseRestart) {
  const char* restart = std::getenv("TIPSNAKE_TEST_POSTGRES_RESTART");
  if (!postgres() || !restart || !*restart) GTEST_SKIP() << "needs PostgreSQL and TIPSNAKE_TEST_POSTGRES_RESTART";
  for (int n = 1; n <= 3; ++n) ASSERT_TRUE(store_->Add(Queued(n, 1'800'000'000 + n)));
  std::optional<Job> job = store_->Claim("verifier", 600);
  ASSERT_TRUE(job);
  ASSERT_EQ(std::system(restart), 0);
  EXPECT_TRUE(store_->Finish(job->id, "verifier", AcceptedWith({EntryOf(1, 2300, "AFTER")})));
  EXPECT_EQ(store_->Hall(50, std::nullopt).size(), 1u);

  // Now while it restarts: every call waits for it and then succeeds.
  std::atomic<bool> restarted = false;
  std::thread restarting([&] {
    EXPECT_EQ(std::system(restart), 0);
    restarted = true;
  });
  int n = 4;
  for (bool after = false; !after; ++n) {
    // Read before the calls, so one full round still runs after the restart is known to be over.
    after = restarted;
    EXPECT_TRUE(store_->Add(Queued(n, 1'800'000'000 + n)));
    std::optional<Job> next = store_->Claim("verifier", 600);
    ASSERT_TRUE(next);
    EXPECT_TRUE(store_->Renew(next->id, "verifier", 600));
    EXPECT_TRUE(store_->Finish(next->id, "verifier", AcceptedWith({EntryOf(1, 1000, "DURING")})));
    EXPECT_TRUE(store_->Find(next->id));
  }
  restarting.join();
  // The first verdict gave one entry and each round adds one. With n starting at 4, two rounds
  // leave it at 6 and make 3 entries. Each round also adds one job and finishes one, so two of the
  // first three remain pending.
  EXPECT_EQ(store_->Hall(kMostHallRows, std::nullopt).size(), static_cast<std::size_t>(n - 3));
  EXPECT_EQ(store_->PendingFrom("192.0.2.1"), 2);
}

}  // namespace
}  // namespace tipsnake::hall::testing
