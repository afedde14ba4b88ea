// UUID strings (lowercase, 8-4-4-4-12) for record ids.
//
// Version 4 is random (from the kernel's random source); version 5 is name-based (SHA-1 of the
// namespace UUID and the name's bytes), so every device computes the same id for the same name.
#pragma once

#include <string>
#include <string_view>

namespace tovra {

class Uuid {
 public:
  // The namespaces of RFC 4122, appendix C.
  static constexpr std::string_view namespaceDns = "6ba7b810-9dad-11d1-80b4-00c04fd430c8";
  static constexpr std::string_view namespaceUrl = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";
  static constexpr std::string_view namespaceOid = "6ba7b812-9dad-11d1-80b4-00c04fd430c8";
  static constexpr std::string_view namespaceX500 = "6ba7b814-9dad-11d1-80b4-00c04fd430c8";

  static std::string v4();
  // Throws std::invalid_argument when `namespaceUuid` is not a UUID.
  static std::string v5(std::string_view namespaceUuid, std::string_view name);

  // True for the 36-character hyphenated form (either letter case).
  static bool isValid(std::string_view text);
};

}  // namespace tovra
