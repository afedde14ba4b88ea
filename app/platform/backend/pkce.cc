#include "app/platform/backend/pkce.h"

#include <glib.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace tovra::pkce {

std::string base64UrlEncode(std::string_view bytes) {
  static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
  std::string out;
  out.reserve((bytes.size() * 4 + 2) / 3);
  std::size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                       static_cast<unsigned char>(bytes[i + 2]);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
    out.push_back(kAlphabet[v & 63]);
  }
  const std::size_t rest = bytes.size() - i;
  if (rest == 1) {
    const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
  } else if (rest == 2) {
    const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) | (static_cast<unsigned char>(bytes[i + 1]) << 8);
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(kAlphabet[(v >> 6) & 63]);
  }
  return out;
}

std::string randomToken(std::size_t byteCount) {
  std::string bytes(byteCount, '\0');
  std::size_t filled = 0;
  while (filled < byteCount) {
    const ssize_t n = getrandom(bytes.data() + filled, byteCount - filled, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::runtime_error("No randomness from the kernel");
    }
    filled += static_cast<std::size_t>(n);
  }
  return base64UrlEncode(bytes);
}

std::string generateVerifier() { return randomToken(64); }

std::string challengeFor(std::string_view verifier) {
  GChecksum* checksum = g_checksum_new(G_CHECKSUM_SHA256);
  g_checksum_update(checksum, reinterpret_cast<const guchar*>(verifier.data()), static_cast<gssize>(verifier.size()));
  guint8 digest[32];
  gsize length = sizeof(digest);
  g_checksum_get_digest(checksum, digest, &length);
  g_checksum_free(checksum);
  return base64UrlEncode(std::string_view(reinterpret_cast<const char*>(digest), length));
}

}  // namespace tovra::pkce
