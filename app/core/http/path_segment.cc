#include "app/core/http/path_segment.h"

#include <stdexcept>

#include "app/core/http/url.h"

namespace tovra {

std::string encodePathSegment(std::string_view id) {
  if (id == "." || id == "..") throw std::invalid_argument("An id of \"" + std::string(id) + "\" names no resource");
  return encodeUriComponent(id);
}

}  // namespace tovra
