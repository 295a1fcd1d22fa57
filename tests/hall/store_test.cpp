/*
 * Holds the SQLite and PostgreSQL stores to one contract, then checks how a store is opened. The
 * contract tests run against the fixture's store_: a submission is added, claimed under a timed
 * lease and finished with a verdict, which Find, Hall and Accepted then show. They expect exact
 * queues, pending counts and lists, so each needs a store that starts empty. Finish must fail for
 * a worker without the claim, so the tests claim before they finish. The StoreOpening tests do
 * without the fixture and work in temporary folders.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "store_fixture.h"

namespace tipsnake::hall::testing {
namespace {

// The parameter doubles as the suffix of the test's name, as in
// Stores/StoreContract.KeepsEveryRefusal/sqlite. GoogleTest takes letters, digits and underscores
// there, so a value with other characters would need mapping in the lambda.
INSTANTIATE_TEST_SUITE_P(Stores, StoreContract, ::testing::Values("sqlite", "postgres"),
                         [](const ::testing::TestParamInfo<std::string>& store) { return store.param; });

TEST_P(StoreContract, AddsASubmissionOnceAndFindsIt) {
  const NewSubmission first = Queued(1, 1'800'000'000);
  EXPECT_TRUE(store_->Add(first));
  // Same id, but another time, address and bytes. The checks below show that the second Add
  // changed none of them: the old time and bytes remain, and nothing is pending from the new
  // address.
  NewSubmission again = Queued(1, 1'800'000'500, "198.51.100.7");
  again.bytes = "other bytes";
  EXPECT_FALSE(store_->Add(again));

  std::optional<Submission> found = store_->Find(first.id);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->id, first.id);
  EXPECT_EQ(found->state, State::kQueued);
  EXPECT_EQ(found->receivedAt, 1'800'000'000);
  EXPECT_EQ(found->verifiedAt, 0);
  EXPECT_EQ(found->attempts, 0);
  EXPECT_TRUE(found->hasSession);
  EXPECT_EQ(store_->SessionBytes(first.id), first.bytes);  // byte for byte, NUL and 0xFF too
  EXPECT_EQ(store_->PendingFrom("192.0.2.1"), 1);
  EXPECT_EQ(store_->PendingFrom("198.51.100.7"), 0);

  EXPECT_FALSE(store_->Find(IdOf(2)));
  EXPECT_FALSE(store_->SessionBytes(IdOf(2)));
}

TEST_P(StoreContract, KeepsARefusedSubmissionRejectedAndOutOfTheQueue) {
  NewSubmission garbage = Queued(1, 1'800'000'000);
  // With no bytes to keep, hasSession must be false and SessionBytes empty, whereas tooLong keeps
  // its bytes although it is refused too.
  garbage.bytes.clear();
  garbage.refused = RejectedFor(Refusal::kNotASession, "line 3: \"retraces\" is not a number");
  NewSubmission tooLong = Queued(2, 1'800'000'001);
  tooLong.refused = RejectedFor(Refusal::kOverBudget, "more than 10 hours of play");
  ASSERT_TRUE(store_->Add(garbage));
  ASSERT_TRUE(store_->Add(tooLong));

  std::optional<Submission> g = store_->Find(garbage.id);
  ASSERT_TRUE(g);
  EXPECT_EQ(g->state, State::kRejected);
  EXPECT_FALSE(g->verdict.accepted);
  EXPECT_EQ(g->verdict.refusal, Refusal::kNotASession);
  EXPECT_EQ(g->verdict.reason, "line 3: \"retraces\" is not a number");
  EXPECT_EQ(g->verdict.retraces, 17u);
  EXPECT_EQ(g->verdict.version, "2.2.0");
  // A submission refused on arrival was never claimed, so its time of receipt also stands as its
  // time of verification.
  EXPECT_EQ(g->verifiedAt, 1'800'000'000);
  EXPECT_FALSE(g->hasSession);
  EXPECT_FALSE(store_->SessionBytes(garbage.id));

  std::optional<Submission> t = store_->Find(tooLong.id);
  ASSERT_TRUE(t);
  EXPECT_EQ(t->verdict.refusal, Refusal::kOverBudget);
  EXPECT_TRUE(t->hasSession);
  EXPECT_EQ(store_->SessionBytes(tooLong.id), tooLong.bytes);

  // tooLong still has a session that could be replayed, so it is the state, not the lack of bytes,
  // that keeps it out of the queue.
  EXPECT_FALSE(store_->Claim("verifier", 60));
  EXPECT_EQ(store_->PendingFrom("192.0.2.1"), 0);
}

TEST_P(StoreContract, KeepsEveryRefusal) {
  const std::vector<Refusal> refusals{Refusal::kNone,          Refusal::kNotASession, Refusal::kOtherVersion,
                                      Refusal::kOtherData,     Refusal::kReplayDiffers, Refusal::kOverBudget,
                                      Refusal::kVerifierFailed};
  for (std::size_t i = 0; i < refusals.size(); ++i) {
    // Ids run from 1 to 7, because Add returns false for an id it already has. The numbered
    // reasons would show up a verdict read from the wrong row.
    NewSubmission s = Queued(static_cast<int>(i) + 1, 1'800'000'000);
    s.refused = RejectedFor(refusals[i], "reason " + std::to_string(i));
    ASSERT_TRUE(store_->Add(s));
    std::optional<Submission> found = store_->Find(s.id);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->verdict.refusal, refusals[i]);
    EXPECT_EQ(found->verdict.reason, "reason " + std::to_string(i));
  }
  EXPECT_EQ(StateWord(State::kQueued), "queued");
  EXPECT_EQ(StateWord(State::kVerifying), "verifying");
  EXPECT_EQ(StateWord(State::kAccepted), "accepted");
  EXPECT_EQ(StateWord(State::kRejected), "rejected");
}

TEST_P(StoreContract, ClaimsTheOldestFirstAndCountsTheAttempt) {
  ASSERT_TRUE(store_->Add(Queued(3, 1'800'000'030)));
  ASSERT_TRUE(store_->Add(Queued(2, 1'800'000'010)));  // a tie on the time: the lower id first
  ASSERT_TRUE(store_->Add(Queued(1, 1'800'000'010)));

  std::vector<std::string> order;
  // Ends because each claimed job stays leased for 60 seconds, which leaves Claim nothing to give
  // after the third.
  while (std::optional<Job> job = store_->Claim("verifier", 60)) {
    // Ids are expected in the order 1, 2, 3, the reverse of how they were added. The time of 0
    // doesn't matter, as a Job is compared by id, bytes and retraces.
    const NewSubmission expected = Queued(static_cast<int>(order.size()) + 1, 0);
    EXPECT_EQ(job->id, expected.id);
    EXPECT_EQ(job->bytes, expected.bytes);
    EXPECT_EQ(job->retraces, expected.retraces);
    EXPECT_EQ(job->attempts, 1);
    order.push_back(job->id);
  }
  EXPECT_EQ(order, (std::vector<std::string>{IdOf(1), IdOf(2), IdOf(3)}));
  std::optional<Submission> s = store_->Find(IdOf(2));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state, State::kVerifying);
  EXPECT_EQ(s->attempts, 1);
  // Jobs being verified still count as pending for their sender, not just those waiting in the
  // queue.
  EXPECT_EQ(store_->PendingFrom("192.0.2.1"), 3);
}

TEST_P(StoreContract, NeverLendsAJobTwiceWhileItsLeaseLasts) {
  ASSERT_TRUE(store_->Add(Queued(1, 1'800'000'000)));
  ASSERT_TRUE(store_->Claim("worker-a", 60));
  EXPECT_FALSE(store_->Claim("worker-b", 60));
  EXPECT_TRUE(store_->Renew(IdOf(1), "worker-a", 60));
  // A renewal must name the holder: a refused one neither moves the lease to worker-b nor frees
  // the job for its next claim.
  EXPECT_FALSE(store_->Renew(IdOf(1), "worker-b", 60));
  EXPECT_FALSE(store_->Claim("worker-b", 60));
}

TEST_P(StoreContract, ClaimsAJobAgainWhenItsLeaseRanOut) {
  ASSERT_TRUE(store_->Add(Queued(1, 1'800'000'000)));
  ASSERT_TRUE(store_->Claim("worker-a", 0));  // runs out at once
  std::optional<Job> again = store_->Claim("worker-b", 1);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->id, IdOf(1));
  // The count grows with each claim, including one that follows a lease that ran out without a
  // verdict.
  EXPECT_EQ(again->attempts, 2);
  // worker-a's lease is gone: it may neither renew nor finish.
  EXPECT_FALSE(store_->Renew(IdOf(1), "worker-a", 60));
  // The late verdict carries an entry, so the empty hall below proves that a refused Finish stores
  // nothing of it.
  EXPECT_FALSE(store_->Finish(IdOf(1), "worker-a", AcceptedWith({EntryOf(1, 2300, "A")})));
  EXPECT_TRUE(store_->Hall(10, std::nullopt).empty());

  // worker-b's lease of a second lasts a while, then runs out too.
  EXPECT_FALSE(store_->Claim("worker-c", 60));
  std::optional<Job> third;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Polls every 50 ms instead of sleeping for a fixed time, so a slow machine gets up to 30
  // seconds and a fast one goes on at once. If the deadline passes, third stays empty and the
  // assertion after the loop fails.
  while (!(third = store_->Claim("worker-c", 60)) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(third);
  EXPECT_EQ(third->attempts, 3);
  EXPECT_FALSE(store_->Finish(IdOf(1), "worker-b", AcceptedWith({})));
  EXPECT_TRUE(store_->Finish(IdOf(1), "worker-c", AcceptedWith({})));
  EXPECT_EQ(store_->Find(IdOf(1))->state, State::kAccepted);
}

TEST_P(StoreContract, FinishesOnlyTheClaimingWorkersJob) {
  ASSERT_TRUE(store_->Add(Queued(1, 1'800'000'000)));
  ASSERT_TRUE(store_->Add(Queued(2, 1'800'000'001)));
  // Taken before the two refused calls to Finish, to show that neither of them moves the revision.
  const std::int64_t revision = store_->HallRevision();
  const Verdict verdict = AcceptedWith({EntryOf(2, 2300, "ANNA")});
  EXPECT_FALSE(store_->Finish(IdOf(1), "verifier", verdict));  // queued, not claimed
  ASSERT_TRUE(store_->Claim("verifier", 60));
  EXPECT_FALSE(store_->Finish(IdOf(1), "impostor", verdict));
  std::optional<Submission> s = store_->Find(IdOf(1));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state, State::kVerifying);
  EXPECT_TRUE(store_->Hall(10, std::nullopt).empty());
  EXPECT_EQ(store_->HallRevision(), revision);

  const auto before = std::chrono::system_clock::now();
  EXPECT_TRUE(store_->Finish(IdOf(1), "verifier", verdict));
  EXPECT_FALSE(store_->Finish(IdOf(1), "verifier", verdict));  // finished already
  s = store_->Find(IdOf(1));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state, State::kAccepted);
  EXPECT_TRUE(s->verdict.accepted);
  EXPECT_EQ(s->verdict.refusal, Refusal::kNone);
  EXPECT_EQ(s->verdict.retraces, 4242u);
  EXPECT_EQ(s->verdict.version, "2.2.0");
  ASSERT_EQ(s->verdict.entries.size(), 1u);
  EXPECT_EQ(s->verdict.entries[0].game, 2);
  EXPECT_EQ(s->verdict.entries[0].promille, "2.3");
  EXPECT_EQ(s->verdict.entries[0].promilleMilli, 2300);
  EXPECT_EQ(s->verdict.entries[0].name, "ANNA");
  // verifiedAt counts whole seconds and before is cut to them as well; the 5 seconds leave room
  // for a store whose clock runs slightly behind.
  EXPECT_GE(s->verifiedAt, std::chrono::system_clock::to_time_t(before) - 5);
  // Submission 1 is finished and no longer counts; submission 2 is still queued.
  EXPECT_EQ(store_->PendingFrom("192.0.2.1"), 1);

  ASSERT_TRUE(store_->Claim("verifier", 60));
  EXPECT_TRUE(store_->Finish(IdOf(2), "verifier", RejectedFor(Refusal::kReplayDiffers, "at retrace 5, on the menu")));
  s = store_->Find(IdOf(2));
  ASSERT_TRUE(s);
  EXPECT_EQ(s->state, State::kRejected);
  EXPECT_EQ(s->verdict.refusal, Refusal::kReplayDiffers);
  EXPECT_EQ(s->verdict.reason, "at retrace 5, on the menu");
  EXPECT_TRUE(s->verdict.entries.empty());
  EXPECT_TRUE(s->hasSession);
  EXPECT_EQ(store_->Accepted(), std::vector<std::string>{IdOf(1)});
}

TEST_P(StoreContract, ListsTheAcceptedOldestFirst) {
  // Submission 4 gets the base time and the others the base plus their number, so by age the order
  // is 4, 1, 2, 3, which neither the ids nor the order of adding would give.
  for (int n : {4, 1, 3, 2}) ASSERT_TRUE(store_->Add(Queued(n, 1'800'000'000 + (n == 4 ? 0 : n))));
  // The third job by age, i == 2, is submission 2. Its rejection leaves 4, 1, 3 in the list.
  for (int i = 0; i < 4; ++i) VerifyNext(*store_, i == 2 ? RejectedFor(Refusal::kOtherData, "zuvuri.gfx") : AcceptedWith({}));
  EXPECT_EQ(store_->Accepted(), (std::vector<std::string>{IdOf(4), IdOf(1), IdOf(3)}));
}

TEST(StoreOpening, MakesTheFolderOfAPlainPath) {
  tipsnake::testing::TempFolder folder;
  const std::filesystem::path file = folder / "hall" / "of" / "fame.db";
  std::string error;
  std::unique_ptr<Store> store = OpenStore(file.string(), &error);
  ASSERT_TRUE(store) << error;
  ASSERT_TRUE(store->Prepare(&error)) << error;
  // Preparing a store that is already prepared must succeed, as happens whenever an existing file
  // is opened again.
  ASSERT_TRUE(store->Prepare(&error)) << error;
  EXPECT_TRUE(std::filesystem::exists(file));
}

TEST(StoreOpening, SaysWhyItCannotOpen) {
  tipsnake::testing::TempFolder folder;
  folder.Write("plain-file", "not a folder");
  std::string error;
  // A plain file stands where the folder should be, so the folder can't be made.
  EXPECT_FALSE(OpenStore("sqlite:" + (folder / "plain-file" / "hall.db").string(), &error));
  EXPECT_FALSE(error.empty());
  // Cleared each time, so that a message left by the previous call can't satisfy the next check.
  error.clear();
  EXPECT_FALSE(OpenStore("sqlite:", &error));
  EXPECT_FALSE(error.empty());
  error.clear();
  // libpq takes a host that begins with a slash as the folder of a Unix socket. None exists there,
  // so the connection fails without any network or server.
  EXPECT_FALSE(OpenStore("postgresql:///hall?host=" + (folder / "no-server").string(), &error));
  EXPECT_NE(error.find("PostgreSQL"), std::string::npos) << error;
}

}  // namespace
}  // namespace tipsnake::hall::testing
