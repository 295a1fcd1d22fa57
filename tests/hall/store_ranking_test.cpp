/*
 * Checks the order, paging and content of the ranking that a store makes of accepted verdicts.
 * Submissions are added and then finished one by one through VerifyNext, which takes whichever job
 * the store hands out next, so the order of the verdicts decides whose entries they become. Hall
 * returns the rows, which RankingOf shortens for comparison; CursorOf gives the place after which
 * the next page begins, and HallRevision tells whether the ranking has changed.
 */
#include <gtest/gtest.h>

#include "store_fixture.h"

namespace tipsnake::hall::testing {
namespace {

// Three sessions: number 1 (t=20) and number 2 (t=10) tie at 2.3 on two games each; number 3
// (t=5) has the best game and one more at 2.3.
void VerifyThree(Store& store) {
  // Added in the order of their times, so the first verdict goes to number 3 and the last to
  // number 1. The ids run the other way, which makes a ranking by id instead of time visible among
  // the ties.
  ASSERT_TRUE(store.Add(Queued(3, 1'800'000'005)));
  ASSERT_TRUE(store.Add(Queued(2, 1'800'000'010)));
  ASSERT_TRUE(store.Add(Queued(1, 1'800'000'020)));
  VerifyNext(store, AcceptedWith({EntryOf(1, 9100, "BEST"), EntryOf(3, 2300, "C")}));
  // Game 4 is listed before game 2, yet the ranking must show 0002.2 before 0002.4: the order
  // inside a verdict does not count.
  VerifyNext(store, AcceptedWith({EntryOf(4, 2300, "B"), EntryOf(2, 2300, "B"), EntryOf(5, 1000, "B")}));
  VerifyNext(store, AcceptedWith({EntryOf(2, 2300, "A"), EntryOf(1, 2300, "A")}));
}

TEST_P(StoreContract, RanksTheBestFirstThenTheEarlierThenTheIdThenTheGame) {
  VerifyThree(*store_);
  const std::vector<HallRow> rows = store_->Hall(50, std::nullopt);
  // Number 3 is the earliest: its 2.3 comes before the others'.
  EXPECT_EQ(RankingOf(rows), (std::vector<std::string>{"0003.1", "0003.3", "0002.2", "0002.4", "0001.1", "0001.2", "0002.5"}));
  ASSERT_EQ(rows.size(), 7u);
  EXPECT_EQ(rows[0].submission, IdOf(3));
  EXPECT_EQ(rows[0].promille, "9.1");
  EXPECT_EQ(rows[0].promilleMilli, 9100);
  EXPECT_EQ(rows[0].name, "BEST");
  EXPECT_EQ(rows[0].receivedAt, 1'800'000'005);
  EXPECT_EQ(rows[0].version, "2.2.0");
  EXPECT_EQ(RankingOf(store_->Hall(2, std::nullopt)), (std::vector<std::string>{"0003.1", "0003.3"}));
  EXPECT_TRUE(store_->Hall(0, std::nullopt).empty());
}

TEST_P(StoreContract, TiesOnTheTimeGoByTheId) {
  // The higher id goes in first, so a ranking by insertion would put 0009.1 on top.
  ASSERT_TRUE(store_->Add(Queued(9, 1'800'000'000)));
  ASSERT_TRUE(store_->Add(Queued(8, 1'800'000'000)));
  VerifyNext(*store_, AcceptedWith({EntryOf(1, 3000, "X")}));
  VerifyNext(*store_, AcceptedWith({EntryOf(1, 3000, "Y")}));
  EXPECT_EQ(RankingOf(store_->Hall(50, std::nullopt)), (std::vector<std::string>{"0008.1", "0009.1"}));
}

TEST_P(StoreContract, PagesFollowTheCursorAcrossTies) {
  // 24 entries in few promille values, so that pages begin and end inside ties.
  for (int n = 1; n <= 8; ++n) ASSERT_TRUE(store_->Add(Queued(n, 1'800'000'000 + n % 3)));
  for (int n = 1; n <= 8; ++n) {
    // Game 2 gives eight rows at 2000. Games 1 and 3 give eight at 1000 for odd n and eight at 0
    // for even n, whichever submission each verdict meets. Pages of 5 or 7 therefore break inside
    // a tie.
    VerifyNext(*store_, AcceptedWith({EntryOf(1, 1000 * (n % 2), "P"), EntryOf(2, 2000, "P"), EntryOf(3, 1000 * (n % 2), "P")}));
  }
  const std::vector<HallRow> all = store_->Hall(kMostHallRows, std::nullopt);
  ASSERT_EQ(all.size(), 24u);
  for (int pageSize : {1, 5, 7}) {
    std::vector<HallRow> paged;
    std::optional<HallCursor> after;
    // Pages of one row need 24 rounds and an empty one to stop. The bound ends the loop if a
    // cursor never advances.
    for (int pages = 0; pages < 30; ++pages) {
      const std::vector<HallRow> page = store_->Hall(pageSize, after);
      ASSERT_LE(page.size(), static_cast<std::size_t>(pageSize));
      if (page.empty()) break;
      paged.insert(paged.end(), page.begin(), page.end());
      after = store_->CursorOf(page.back().submission, page.back().game);
      ASSERT_TRUE(after);
      EXPECT_EQ(after->promilleMilli, page.back().promilleMilli);
      EXPECT_EQ(after->receivedAt, page.back().receivedAt);
    }
    // Equal to the ranking read in one go, so no row was lost or repeated where two pages meet.
    EXPECT_EQ(RankingOf(paged), RankingOf(all)) << "pages of " << pageSize;
  }
  // No verdict had a game 4 and no submission 99 was added: a row that does not exist gives no
  // cursor.
  EXPECT_FALSE(store_->CursorOf(IdOf(1), 4));
  EXPECT_FALSE(store_->CursorOf(IdOf(99), 1));
}

TEST_P(StoreContract, TheRevisionChangesOnlyWhenEntriesCome) {
  const std::int64_t start = store_->HallRevision();
  for (int n = 1; n <= 4; ++n) ASSERT_TRUE(store_->Add(Queued(n, 1'800'000'000 + n)));
  EXPECT_EQ(store_->HallRevision(), start);
  VerifyNext(*store_, RejectedFor(Refusal::kVerifierFailed, "the replay crashed"));
  VerifyNext(*store_, AcceptedWith({}));  // only Easy games
  EXPECT_EQ(store_->HallRevision(), start);

  // The same game twice makes one entry.
  VerifyNext(*store_, AcceptedWith({EntryOf(1, 2300, "A"), EntryOf(1, 2300, "A")}));
  const std::int64_t one = store_->HallRevision();
  EXPECT_NE(one, start);
  EXPECT_EQ(store_->Hall(50, std::nullopt).size(), 1u);
  ASSERT_TRUE(store_->Claim("verifier", 60));
  // The job is held by "verifier", so another name's verdict is turned down and must leave the
  // revision as it was.
  EXPECT_FALSE(store_->Finish(IdOf(4), "impostor", AcceptedWith({EntryOf(1, 9000, "Z")})));
  EXPECT_EQ(store_->HallRevision(), one);
  EXPECT_TRUE(store_->Finish(IdOf(4), "verifier", AcceptedWith({EntryOf(1, 9000, "Z")})));
  EXPECT_NE(store_->HallRevision(), one);
  // Compared with the first value too: a revision that came back to an earlier one would hide the
  // change from whoever remembers it.
  EXPECT_NE(store_->HallRevision(), start);
}

TEST_P(StoreContract, KeepsOddTextByteForByte) {
  const std::vector<std::string> odd{
      "\"quoted\" and 'single'", "<script>alert(1)</script>", "'); DROP TABLE entries; --", "Zo\u00eb \u263a",
      "back\\slash $1 ?1 %s %n", "\U0001F40D snake", "  spaces kept inside  .", std::string(200, 'W')};
  NewSubmission refused = Queued(99, 1'800'000'000, odd[2]);
  // Added with its refusal already set, so it is not waiting for a worker: the claim below gets
  // number 1, although this one has the earlier time.
  refused.refused = RejectedFor(Refusal::kOtherVersion, odd[3] + " " + odd[1]);
  ASSERT_TRUE(store_->Add(refused));
  std::vector<Entry> entries;
  // Falling by one each, from 5000 to 4993, so the rows come back in the order of `odd`. From the
  // second on the promille text is "4.9" for all, so only the exact value can order them.
  for (std::size_t i = 0; i < odd.size(); ++i) entries.push_back(EntryOf(static_cast<int>(i) + 1, 5000 - static_cast<int>(i), odd[i]));
  ASSERT_TRUE(store_->Add(Queued(1, 1'800'000'001, odd[0])));
  // The worker's name is odd text as well, and has to match itself again in Renew and Finish.
  std::optional<Job> job = store_->Claim(odd[2], 60);
  ASSERT_TRUE(job);
  EXPECT_TRUE(store_->Renew(job->id, odd[2], 60));
  ASSERT_TRUE(store_->Finish(job->id, odd[2], AcceptedWith(entries)));

  const std::vector<HallRow> rows = store_->Hall(50, std::nullopt);
  ASSERT_EQ(rows.size(), odd.size());
  for (std::size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(rows[i].name, odd[i]);
  std::optional<Submission> s = store_->Find(IdOf(1));
  ASSERT_TRUE(s);
  ASSERT_EQ(s->verdict.entries.size(), odd.size());
  for (std::size_t i = 0; i < odd.size(); ++i) EXPECT_EQ(s->verdict.entries[i].name, odd[i]);
  std::optional<Submission> r = store_->Find(refused.id);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->verdict.reason, odd[3] + " " + odd[1]);
  // The finished job no longer counts for its address; the new one added next does.
  EXPECT_EQ(store_->PendingFrom(odd[0]), 0);
  ASSERT_TRUE(store_->Add(Queued(2, 1'800'000'002, odd[0])));
  EXPECT_EQ(store_->PendingFrom(odd[0]), 1);
}

}  // namespace
}  // namespace tipsnake::hall::testing
