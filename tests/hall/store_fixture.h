#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "hall/store.h"
#include "support/temp_folder.h"

// The contract every store keeps, run on SQLite (a file of its own for each test) and on
// PostgreSQL (a schema of its own for each test, in the database TIPSNAKE_TEST_POSTGRES_URL
// names; ctest's hall.store_postgres starts a private one).
namespace tipsnake::hall::testing {

class StoreContract : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override;
  void TearDown() override;

  bool postgres() const { return GetParam() == "postgres"; }
  // Where a new, empty store can be: a file not made yet, or a schema of its own.
  std::string FreshUrl();
  // The store there, opened and prepared (a test failure when it cannot be).
  std::unique_ptr<Store> Open(const std::string& url);

  std::unique_ptr<Store> store_;

 private:
  tipsnake::testing::TempFolder folder_;
  std::string postgresBase_;
  std::vector<std::string> schemas_;
};

// Submission number n: its id (64 hex digits), and bytes that are not text.
std::string IdOf(int n);
NewSubmission Queued(int n, std::int64_t receivedAt, const std::string& address = "192.0.2.1");
Entry EntryOf(int game, std::int64_t promilleMilli, const std::string& name);
Verdict AcceptedWith(std::vector<Entry> entries);
Verdict RejectedFor(Refusal refusal, const std::string& reason);
// Claims the next job for a worker of its own and finishes it with `verdict`; the job's id.
std::string VerifyNext(Store& store, const Verdict& verdict);
// The ranking's rows as "ID-PREFIX.GAME" (the id's last 4 digits), best first.
std::vector<std::string> RankingOf(const std::vector<HallRow>& rows);

}  // namespace tipsnake::hall::testing
