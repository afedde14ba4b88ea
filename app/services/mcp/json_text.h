// JsonText: JSON written straight to text, byte for byte as nlohmann's compact dump (UTF-8 kept, invalid
// UTF-8 replaced) writes the same values, for answers too frequent to build as a tree first.
//
//   JsonText out;
//   out.beginObject().key("date").string(day).key("tasks").beginArray() ... .endArray().endObject();
//
// The caller keeps the nesting right; a comma goes before every member or element but the first.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tovra {

class JsonText {
 public:
  JsonText& beginObject();
  JsonText& endObject();
  JsonText& beginArray();
  JsonText& endArray();
  JsonText& key(std::string_view name);
  JsonText& string(std::string_view text);
  JsonText& number(std::int64_t value);

  std::string take() { return std::move(_out); }

 private:
  void _separate();
  std::string _out;
  bool _needsComma = false;
};

// `text` as a JSON string, quotes included, appended to `out`.
void appendJsonString(std::string& out, std::string_view text);

}  // namespace tovra
