/*
 * Gives each test an empty store of its own, and builds the submissions, entries and verdicts to
 * fill it. SetUp takes an unused place from FreshUrl and has Open prepare a store there. FreshUrl
 * notes each schema it creates in schemas_, which TearDown works through to drop them.
 */
#include "store_fixture.h"

#include <libpq-fe.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

namespace tipsnake::hall::testing {

namespace {

// Runs a statement of the test's own (no values in it) on the database the tests share.
void Administer(const std::string& url, const std::string& sql) {
  PGconn* c = PQconnectdb(url.c_str());
  ASSERT_EQ(PQstatus(c), CONNECTION_OK) << PQerrorMessage(c);
  PQsetNoticeProcessor(c, [](void*, const char*) {}, nullptr);  // what DROP SCHEMA ... CASCADE dropped
  PGresult* r = PQexec(c, sql.c_str());
  // This is the status of a statement that returns no rows; a SELECT would count as a failure
  // here.
  EXPECT_EQ(PQresultStatus(r), PGRES_COMMAND_OK) << sql << ": " << PQerrorMessage(c);
  PQclear(r);
  PQfinish(c);
}

}  // namespace

void StoreContract::SetUp() {
  if (postgres()) {
    const char* url = std::getenv("TIPSNAKE_TEST_POSTGRES_URL");
    // Skipping in SetUp keeps the test body from running with a null store_. TearDown still runs,
    // and finds no schemas to drop.
    if (!url || !*url) GTEST_SKIP() << "TIPSNAKE_TEST_POSTGRES_URL is not set (ctest's hall.store_postgres sets it)";
    postgresBase_ = url;
  }
  store_ = Open(FreshUrl());
}

void StoreContract::TearDown() {
  // Closed before the schemas go, so the store is not still using what is dropped.
  store_.reset();
  for (const std::string& schema : schemas_) Administer(postgresBase_, "DROP SCHEMA " + schema + " CASCADE");
}

std::string StoreContract::FreshUrl() {
  // Counts over the whole process, not per test. The process id in the schema's name keeps test
  // programs apart that share a database at the same time.
  static int made = 0;
  ++made;
  if (!postgres()) return "sqlite:" + (folder_ / ("store-" + std::to_string(made)) / "hall.db").string();
  // Made of digits, letters and underscores only: a schema's name cannot be a parameter.
  const std::string schema = "store_test_" + std::to_string(getpid()) + "_" + std::to_string(made);
  Administer(postgresBase_, "CREATE SCHEMA " + schema);
  schemas_.push_back(schema);
  // The URL may already have parameters. Decoded, %3D is "=", so the session starts with
  // search_path set to the new schema, and unqualified table names resolve there.
  const char* glue = postgresBase_.find('?') == std::string::npos ? "?" : "&";
  return postgresBase_ + glue + "options=-csearch_path%3D" + schema;
}

std::unique_ptr<Store> StoreContract::Open(const std::string& url) {
  std::string error;
  std::unique_ptr<Store> store = OpenStore(url, &error);
  EXPECT_TRUE(store) << error;
  if (store && !store->Prepare(&error)) {
    ADD_FAILURE() << error;
    store.reset();
  }
  return store;
}

std::string IdOf(int n) {
  // 64 digits and the closing zero. Number 10 ends in "a", as the digits are hexadecimal.
  char id[65];
  std::snprintf(id, sizeof id, "%064x", static_cast<unsigned>(n));
  return id;
}

NewSubmission Queued(int n, std::int64_t receivedAt, const std::string& address) {
  NewSubmission s;
  s.id = IdOf(n);
  // The length is given because the text starts with a zero byte, where a C string would end.
  s.bytes = "tipsnake session " + std::to_string(n) + std::string("\0\xff\x01\r\n\\'\"", 8);
  s.address = address;
  s.receivedAt = receivedAt;
  s.retraces = 1000u + static_cast<unsigned>(n);
  return s;
}

Entry EntryOf(int game, std::int64_t promilleMilli, const std::string& name) {
  // One decimal, cut off and not rounded: 2300 gives "2.3" and 4999 gives "4.9".
  const std::string promille = std::to_string(promilleMilli / 1000) + "." + std::to_string(promilleMilli / 100 % 10);
  return Entry{game, promille, promilleMilli, name};
}

Verdict AcceptedWith(std::vector<Entry> entries) {
  Verdict v;
  v.accepted = true;
  v.entries = std::move(entries);
  v.retraces = 4242;
  v.version = "2.2.0";
  return v;
}

Verdict RejectedFor(Refusal refusal, const std::string& reason) {
  Verdict v;
  v.refusal = refusal;
  v.reason = reason;
  v.retraces = 17;
  v.version = "2.2.0";
  return v;
}

std::string VerifyNext(Store& store, const Verdict& verdict) {
  std::optional<Job> job = store.Claim("verifier", 60);
  if (!job) {
    ADD_FAILURE() << "nothing to claim";
    return "";
  }
  EXPECT_TRUE(store.Finish(job->id, "verifier", verdict));
  return job->id;
}

std::vector<std::string> RankingOf(const std::vector<HallRow>& rows) {
  std::vector<std::string> ranking;
  // The last 4 of 64 digits: number 3 with game 1 becomes "0003.1". An id shorter than 60
  // characters would make substr throw.
  for (const HallRow& row : rows) ranking.push_back(row.submission.substr(60) + "." + std::to_string(row.game));
  return ranking;
}

}  // namespace tipsnake::hall::testing
