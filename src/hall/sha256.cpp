/*
 * Makes lowercase hex digests with OpenSSL and recognises text of that form.
 */
#include "hall/sha256.h"

#include <openssl/evp.h>

#include <algorithm>

namespace tipsnake::hall {

std::string Sha256Hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // High half first: 0x3a gives '3', then 'a'.
    hex += kHex[digest[i] >> 4];
    hex += kHex[digest[i] & 15];
  }
  return hex;
}

// Checks the form only; uppercase digits fail, as Sha256Hex never writes them.
bool IsSubmissionId(std::string_view text) {
  return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace tipsnake::hall
