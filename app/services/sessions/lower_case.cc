#include "app/services/sessions/lower_case.h"

#include <glib.h>

namespace tovra {

std::string lowerCase(std::string_view text) {
  bool ascii = true;
  std::string out(text);
  for (char& c : out) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      ascii = false;
    } else if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
  }
  if (ascii || !g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return out;
  gchar* lowered = g_utf8_strdown(text.data(), static_cast<gssize>(text.size()));
  std::string result(lowered);
  g_free(lowered);
  return result;
}

}  // namespace tovra
