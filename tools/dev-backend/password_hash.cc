#include "tools/dev-backend/password_hash.h"

#include <glib.h>
#include <sys/random.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

namespace tovra::devbackend {
namespace {

constexpr gsize kDigestSize = 32;

std::string hmacOnce(GHmac* keyed, std::string_view data) {
  GHmac* h = g_hmac_copy(keyed);
  g_hmac_update(h, reinterpret_cast<const guchar*>(data.data()), static_cast<gssize>(data.size()));
  guint8 digest[kDigestSize];
  gsize length = sizeof(digest);
  g_hmac_get_digest(h, digest, &length);
  g_hmac_unref(h);
  return std::string(reinterpret_cast<const char*>(digest), length);
}

std::string base64(std::string_view bytes) {
  gchar* text = g_base64_encode(reinterpret_cast<const guchar*>(bytes.data()), bytes.size());
  std::string out(text);
  g_free(text);
  return out;
}

std::string unbase64(const std::string& text) {
  gsize length = 0;
  guchar* bytes = g_base64_decode(text.c_str(), &length);
  std::string out(reinterpret_cast<const char*>(bytes), length);
  g_free(bytes);
  return out;
}

bool sameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  unsigned char diff = 0;
  for (std::size_t i = 0; i < a.size(); ++i) diff |= static_cast<unsigned char>(a[i] ^ b[i]);
  return diff == 0;
}

std::vector<std::string> split(std::string_view text, char separator) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t end = text.find(separator, start);
    parts.emplace_back(text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
    if (end == std::string_view::npos) return parts;
    start = end + 1;
  }
}

}  // namespace

std::string pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations) {
  GHmac* keyed = g_hmac_new(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(password.data()), password.size());
  std::string block(salt);
  block.append("\x00\x00\x00\x01", 4);
  std::string u = hmacOnce(keyed, block);
  std::string result = u;
  for (int i = 1; i < iterations; ++i) {
    u = hmacOnce(keyed, u);
    for (std::size_t j = 0; j < result.size(); ++j) result[j] = static_cast<char>(result[j] ^ u[j]);
  }
  g_hmac_unref(keyed);
  return result;
}

std::string hashPassword(std::string_view password, int iterations) {
  std::string salt(16, '\0');
  if (getrandom(salt.data(), salt.size(), 0) != static_cast<ssize_t>(salt.size()))
    throw std::runtime_error("No randomness from the kernel");
  return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + base64(salt) + "$" +
         base64(pbkdf2Sha256(password, salt, iterations));
}

bool verifyPassword(std::string_view password, std::string_view stored) {
  const auto parts = split(stored, '$');
  if (parts.size() != 4 || parts[0] != "pbkdf2-sha256") return false;
  int iterations = 0;
  try {
    iterations = std::stoi(parts[1]);
  } catch (const std::exception&) {
    return false;
  }
  if (iterations < 1) return false;
  const std::string salt = unbase64(parts[2]);
  const std::string expected = unbase64(parts[3]);
  return sameBytes(pbkdf2Sha256(password, salt, iterations), expected);
}

std::string sha256Hex(std::string_view text) {
  gchar* hex = g_compute_checksum_for_data(G_CHECKSUM_SHA256, reinterpret_cast<const guchar*>(text.data()), text.size());
  std::string out(hex);
  g_free(hex);
  return out;
}

}  // namespace tovra::devbackend
