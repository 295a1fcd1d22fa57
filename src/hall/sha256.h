#pragma once
#include <string>
#include <string_view>

namespace tipsnake::hall {

// The SHA-256 of `bytes` in 64 lowercase hex digits: a submission's id.
std::string Sha256Hex(std::string_view bytes);
bool IsSubmissionId(std::string_view text);

}  // namespace tipsnake::hall
