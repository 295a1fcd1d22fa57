// The hall's own page and the API's JSON: names and reasons escaped, the rows as stored.
#include "hall/hall_page.h"

#include <gtest/gtest.h>

#include "hall/api_json.h"

namespace tipsnake::hall {
namespace {

const std::string kId(64, 'a');

TEST(HallPage, EveryNameIsEscaped) {
  // One name with markup, one with quotes and an ampersand, and one empty, which the page replaces
  // with a placeholder.
  const std::vector<HallRow> rows = {
      {kId, 1, "2.3", 2300, "<script>", 1767225600, "v"},
      {kId, 2, "1", 1000, "\"'&;--", 1767225600, "v"},
      {kId, 3, "0", 0, "", 1767225600, "v"},
  };
  const std::string html = HallPageHtml(rows, 1, true, "");
  EXPECT_EQ(html.find("<script>"), std::string::npos);
  EXPECT_NE(html.find("<td>&lt;script&gt;</td>"), std::string::npos);
  // The doubled semicolon is right: the first ends the ampersand's entity, the second belongs to
  // the name.
  EXPECT_NE(html.find("<td>&quot;&#39;&amp;;--</td>"), std::string::npos);
  EXPECT_NE(html.find("(no name)"), std::string::npos);
  // 1767225600 seconds after the Unix epoch is midnight UTC at the start of that day.
  EXPECT_NE(html.find("2026-01-01"), std::string::npos);
  EXPECT_NE(html.find("href=\"/page/?replay=/v1/submissions/" + kId + "/session\">watch</a>"), std::string::npos);
  EXPECT_NE(html.find("cannot tell a player from a program"), std::string::npos);
  // Only the third argument differs from the call above, and it alone decides whether the watch
  // links appear.
  EXPECT_EQ(HallPageHtml(rows, 1, false, "").find(">watch<"), std::string::npos);
}

TEST(HallPage, APageWithMoreLinksTheNext) {
  const std::string html = HallPageHtml({{kId, 1, "2.3", 2300, "Anna", 0, "v"}}, 101, false, kId + ".1");
  EXPECT_NE(html.find("<td>101</td>"), std::string::npos);
  // One row starting at rank 101 makes the next page start at 102. The ampersand between the
  // parameters is itself escaped, as it stands in an attribute.
  EXPECT_NE(html.find("href=\"/?from=102&amp;after=" + kId + ".1\""), std::string::npos);
}

TEST(ApiJson, ARefusalIsAProblemOfItsKind) {
  Verdict v;
  v.refusal = Refusal::kReplayDiffers;
  v.reason = "The replay differs from the recording at retrace 140.";
  // The whole text is compared, so the order of the keys matters as well.
  EXPECT_EQ(ProblemJson(RefusalProblem(v, 422)),
            R"({"detail":"The replay differs from the recording at retrace 140.","status":422,"title":"The session was refused","type":"/problems/replay-differs"})");
  Submission s;
  s.id = kId;
  s.state = State::kRejected;
  s.receivedAt = 1767225600;
  s.verdict = v;
  const std::string json = SubmissionJson(s);
  EXPECT_NE(json.find(R"("refusal":"replay-differs")"), std::string::npos) << json;
  EXPECT_NE(json.find(R"("received":"2026-01-01T00:00:00Z")"), std::string::npos) << json;
  // A rejected submission's JSON leaves this key out altogether.
  EXPECT_EQ(json.find("entries"), std::string::npos) << json;
}

}  // namespace
}  // namespace tipsnake::hall
