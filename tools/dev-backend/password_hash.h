// Password storage for the development backend: PBKDF2-HMAC-SHA256 with a random salt per password,
// written as "pbkdf2-sha256$<iterations>$<salt>$<hash>" (salt and hash in base64).
#pragma once

#include <string>
#include <string_view>

namespace tovra::devbackend {

std::string hashPassword(std::string_view password, int iterations);
// False for a wrong password and for a stored text that is not of the form above.
bool verifyPassword(std::string_view password, std::string_view stored);
// Hex SHA-256, for keeping tokens and codes only as digests.
std::string sha256Hex(std::string_view text);
// PBKDF2-HMAC-SHA256 (RFC 8018), one 32-byte block.
std::string pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations);

}  // namespace tovra::devbackend
