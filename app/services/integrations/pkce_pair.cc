#include "app/services/integrations/pkce_pair.h"

#include "app/platform/backend/pkce.h"

namespace tovra {

PkcePair PkcePair::generate() {
  PkcePair pair;
  pair.codeVerifier = generateCodeVerifier();
  pair.codeChallenge = codeChallengeFor(pair.codeVerifier);
  return pair;
}

std::string PkcePair::generateCodeVerifier() { return pkce::randomToken(32); }

std::string PkcePair::codeChallengeFor(std::string_view verifier) { return pkce::challengeFor(verifier); }

}  // namespace tovra
