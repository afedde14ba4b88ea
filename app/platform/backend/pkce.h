// Proof Key for Code Exchange: the one-time verifier the client keeps and the challenge it sends ahead.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tovra::pkce {

// Base64url without padding (RFC 4648 §5), as PKCE and tokens use it.
std::string base64UrlEncode(std::string_view bytes);
// `byteCount` bytes from the kernel's random source, base64url-encoded. Throws std::runtime_error when
// the kernel gives no randomness.
std::string randomToken(std::size_t byteCount);
// A fresh verifier: 64 random bytes, 86 characters from the unreserved set.
std::string generateVerifier();
// The "s256" challenge of a verifier: base64url(SHA-256(verifier)).
std::string challengeFor(std::string_view verifier);

}  // namespace tovra::pkce
