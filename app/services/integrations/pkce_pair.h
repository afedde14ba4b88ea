// PkcePair: the proof-key pair of an OAuth PKCE sign-in (method S256) of an outside service: a verifier
// of 32 random bytes (43 base64url characters) kept by the app and the challenge sent ahead.
#pragma once

#include <string>
#include <string_view>

namespace tovra {

struct PkcePair {
  std::string codeVerifier;
  std::string codeChallenge;

  static constexpr const char* kMethod = "S256";

  static PkcePair generate();
  static std::string generateCodeVerifier();
  static std::string codeChallengeFor(std::string_view verifier);
};

}  // namespace tovra
