/*
 * Builds the hall of fame as one HTML string, with the styles inline and no script. The page has a
 * fixed head, then either a hint on how to send a first session or a table of the given rows, then
 * a link onward if there is one. The functions keep no state: the caller picks the rows and
 * supplies the rank of the first.
 */
#include "hall/hall_page.h"

#include "hall/api_json.h"

namespace tipsnake::hall {

// Each character is looked at once, so the ampersands written here are not escaped again: a<b&c
// becomes a&lt;b&amp;c. Escape a text once only, since a second pass would turn &lt; into
// &amp;lt;.
std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string HallPageHtml(const std::vector<HallRow>& rows, int firstRank, bool watch, const std::string& nextAfter) {
  std::string html =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
      "<title>Tipsnake 2.2: the hall of fame</title>\n<style>\n"
      "body { font-family: sans-serif; background: #000; color: #eee; margin: 1em auto; max-width: 48em; padding: 0 1em; }\n"
      "h1 { color: #fc5; } a { color: #8cf; } table { border-collapse: collapse; width: 100%; }\n"
      "th, td { text-align: left; padding: 0.2em 0.6em; border-bottom: 1px solid #333; }\n"
      "td.promille, th.promille { text-align: right; } p.proof { color: #aaa; }\n"
      "</style>\n</head>\n<body>\n<h1>Tipsnake 2.2: the hall of fame</h1>\n"
      "<p class=\"proof\">Every entry here was replayed by this server to the promille it shows: a proof that these "
      "keys and this time of day reach this promille in this version, though it cannot tell a player from a program "
      "that typed the keys.</p>\n";
  if (rows.empty()) {
    html += "<p>No entry yet: send a session recorded with <code>tipsnake --record FILE</code> to "
            "<code>/v1/submissions</code> (<code>tipsnake-hall send FILE --to URL</code>).</p>\n";
  } else {
    html += "<table>\n<thead><tr><th>#</th><th class=\"promille\">Promille</th><th>Name</th><th>Date</th><th></th></tr></thead>\n<tbody>\n";
    int rank = firstRank;
    for (const HallRow& row : rows) {
      // One path serves both links: as the replay parameter of "watch" and as the target of
      // "download".
      const std::string session = SubmissionLocation(row.submission) + "/session";
      html += "<tr><td>" + std::to_string(rank++) + "</td><td class=\"promille\">" + EscapeHtml(row.promille) + "</td><td>" +
              (row.name.empty() ? std::string("<i>(no name)</i>") : EscapeHtml(row.name)) + "</td><td>" + IsoDate(row.receivedAt) + "</td><td>";
      if (watch) html += "<a href=\"/page/?replay=" + EscapeHtml(session) + "\">watch</a> ";
      // The saved file is named after the first 16 characters of the submission; substr takes a
      // shorter one whole.
      html += "<a href=\"" + EscapeHtml(session) + "\" download=\"" + EscapeHtml(row.submission.substr(0, 16)) +
              ".session\">download</a></td></tr>\n";
    }
    html += "</tbody>\n</table>\n";
  }
  if (!nextAfter.empty()) {
    // The next page's first rank is carried in the link: firstRank 1 with 50 rows gives from=51.
    html += "<p><a href=\"/?from=" + std::to_string(firstRank + static_cast<int>(rows.size())) +
            "&amp;after=" + EscapeHtml(nextAfter) + "\">More</a></p>\n";
  }
  html += "</body>\n</html>\n";
  return html;
}

}  // namespace tipsnake::hall
