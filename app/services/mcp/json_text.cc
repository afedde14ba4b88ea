#include "app/services/mcp/json_text.h"

#include <glib.h>

#include <charconv>

#include <nlohmann/json.hpp>

namespace tovra {

void appendJsonString(std::string& out, std::string_view text) {
  // Replacing invalid UTF-8 exactly as the library does is left to the library.
  if (!g_utf8_validate_len(text.data(), text.size(), nullptr)) {
    out += nlohmann::ordered_json(std::string(text)).dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    return;
  }
  static constexpr char kHex[] = "0123456789abcdef";
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  std::size_t plain = 0;  // start of the run not written yet
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

void JsonText::_separate() {
  if (_needsComma) _out += ',';
}

JsonText& JsonText::beginObject() {
  _separate();
  _out += '{';
  _needsComma = false;
  return *this;
}

JsonText& JsonText::endObject() {
  _out += '}';
  _needsComma = true;
  return *this;
}

JsonText& JsonText::beginArray() {
  _separate();
  _out += '[';
  _needsComma = false;
  return *this;
}

JsonText& JsonText::endArray() {
  _out += ']';
  _needsComma = true;
  return *this;
}

JsonText& JsonText::key(std::string_view name) {
  _separate();
  appendJsonString(_out, name);
  _out += ':';
  _needsComma = false;
  return *this;
}

JsonText& JsonText::string(std::string_view text) {
  _separate();
  appendJsonString(_out, text);
  _needsComma = true;
  return *this;
}

JsonText& JsonText::number(std::int64_t value) {
  _separate();
  char digits[24];
  const auto written = std::to_chars(digits, digits + sizeof digits, value);
  _out.append(digits, written.ptr);
  _needsComma = true;
  return *this;
}

}  // namespace tovra
