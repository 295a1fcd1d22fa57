#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "hall/store.h"

// The hall of fame's store: a worker's Claim and Finish, and a page of the ranking read (by one
// thread and by several, as the server's handlers read it), on SQLite (a new file in the
// temporary folder) and, where TIPSNAKE_TEST_POSTGRES_URL names a database (run it under
// tests/support/private_postgres.sh), on PostgreSQL.
namespace tipsnake::hall {
namespace {

// A run's ids differ from the last run's, so that a database kept between runs takes them too.
std::string IdOf(std::uint64_t n) {
  static const unsigned run = std::random_device{}();
  char id[65];
  std::snprintf(id, sizeof id, "%08x%056llx", run, static_cast<unsigned long long>(n));
  return id;
}

Store& StoreAt(const std::string& url) {
  std::string error;
  std::unique_ptr<Store> store = OpenStore(url, &error);
  if (!store || !store->Prepare(&error)) {
    std::fprintf(stderr, "%s: %s\n", url.c_str(), error.c_str());
    std::exit(1);
  }
  return *store.release();  // lives as long as the program
}

NewSubmission SubmissionOf(std::uint64_t n) {
  NewSubmission s;
  s.id = IdOf(n);
  s.bytes = std::string(3000, 's') + std::to_string(n);  // a session's few kilobytes
  s.address = "192.0.2." + std::to_string(n % 200);
  s.receivedAt = 1'800'000'000 + static_cast<std::int64_t>(n / 10);
  return s;
}

Verdict VerdictOf(std::uint64_t n) {
  Verdict v;
  v.accepted = true;
  v.version = "2.2.0";
  for (int game = 1; game <= 3; ++game) {
    const auto milli = static_cast<std::int64_t>((n * 7919 + game * 104729) % 30000);
    v.entries.push_back(Entry{game, std::to_string(milli / 1000) + "." + std::to_string(milli / 100 % 10), milli, "PLAYER"});
  }
  return v;
}

void ClaimFinish(benchmark::State& state, Store* store) {
  static std::uint64_t next = 0;
  for (auto _ : state) {
    std::optional<Job> job = store->Claim("bench", 60);
    if (!job) {
      state.PauseTiming();
      for (int i = 0; i < 1000; ++i) store->Add(SubmissionOf(next++));
      state.ResumeTiming();
      job = store->Claim("bench", 60);
    }
    if (!job || !store->Finish(job->id, "bench", VerdictOf(next))) state.SkipWithError("the claim or the finish failed");
  }
  state.SetItemsProcessed(state.iterations());
}

// A ranking of 30 000 entries, for HallPage.
void Fill(Store& store) {
  for (std::uint64_t n = 1u << 30; n < (1u << 30) + 10'000; ++n) {
    store.Add(SubmissionOf(n));
    if (std::optional<Job> job = store.Claim("filler", 60)) store.Finish(job->id, "filler", VerdictOf(n));
  }
}

// The page read is the top's, or the one after the first 1000 rows.
void HallPage(benchmark::State& state, Store* store, bool middle) {
  std::optional<HallCursor> after;
  if (middle) {
    const std::vector<HallRow> top = store->Hall(kMostHallRows, std::nullopt);
    after = store->CursorOf(top.back().submission, top.back().game);
  }
  for (auto _ : state) {
    if (store->Hall(50, after).size() != 50) state.SkipWithError("the page is not full");
  }
  state.SetItemsProcessed(state.iterations());
}

void Register(const std::string& kind, const std::string& url) {
  Store* store = &StoreAt(url);
  Fill(*store);
  benchmark::RegisterBenchmark(("ClaimFinish/" + kind).c_str(), ClaimFinish, store)->UseRealTime();
  for (bool middle : {false, true}) {
    benchmark::RegisterBenchmark(("HallPage/" + kind + (middle ? "/after1000" : "/top")).c_str(), HallPage, store, middle)
        ->ThreadRange(1, 4)
        ->UseRealTime();
  }
}

}  // namespace
}  // namespace tipsnake::hall

int main(int argc, char** argv) {
  using tipsnake::hall::Register;
  const std::filesystem::path file = std::filesystem::temp_directory_path() /
                                     ("tipsnake-bench-hall-" + std::to_string(std::random_device{}()) + ".db");
  Register("sqlite", "sqlite:" + file.string());
  if (const char* url = std::getenv("TIPSNAKE_TEST_POSTGRES_URL"); url && *url) Register("postgres", url);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(file.string() + suffix);
  return 0;
}
