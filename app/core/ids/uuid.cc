#include "app/core/ids/uuid.h"

#include <uuid/uuid.h>

#include <stdexcept>

namespace tovra {
namespace {

std::string unparseLower(const uuid_t id) {
  char text[UUID_STR_LEN];
  uuid_unparse_lower(id, text);
  return text;
}

}  // namespace

std::string Uuid::v4() {
  uuid_t id;
  uuid_generate_random(id);
  return unparseLower(id);
}

std::string Uuid::v5(std::string_view namespaceUuid, std::string_view name) {
  uuid_t ns;
  if (!isValid(namespaceUuid) || uuid_parse_range(namespaceUuid.data(), namespaceUuid.data() + namespaceUuid.size(), ns) != 0)
    throw std::invalid_argument("Uuid::v5: the namespace is not a UUID");
  uuid_t id;
  uuid_generate_sha1(id, ns, name.data(), name.size());
  return unparseLower(id);
}

bool Uuid::isValid(std::string_view text) {
  if (text.size() != 36) return false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'))) {
      return false;
    }
  }
  return true;
}

}  // namespace tovra
