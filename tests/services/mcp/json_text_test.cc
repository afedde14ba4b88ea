#include "app/services/mcp/json_text.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include <nlohmann/json.hpp>

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
using namespace std::string_literals;

std::string dumped(const Json& value) { return value.dump(-1, ' ', false, Json::error_handler_t::replace); }

// Agents read what the library would have written; any byte that differs is a different answer.
TEST(JsonText, StringsAreWrittenByteForByteAsTheLibraryDumpsThem) {
  const std::string cases[] = {
      "",
      "plain title",
      "quote \" backslash \\ slash /",
      "controls \b\f\n\r\t \x01\x1f and delete \x7f",
      "nul \0 inside"s,
      "Zürich — 東京 🎉",
      "\xff lone byte",
      "cut \xe6\x9d",
      "overlong \xc0\xaf",
      "surrogate \xed\xa0\x80",
      "beyond \xf4\x90\x80\x80",
  };
  for (const std::string& text : cases) {
    std::string written;
    appendJsonString(written, text);
    EXPECT_EQ(written, dumped(Json(text))) << testing::PrintToString(text);
  }
}

TEST(JsonText, NestedValuesGetTheirCommasAsTheTreeWouldHave) {
  JsonText out;
  out.beginObject().key("date").string("2025-06-18").key("tasks").beginArray();
  out.beginObject().key("id").string("a").key("n").number(std::numeric_limits<std::int64_t>::min()).endObject();
  out.beginObject().key("empty").beginArray().endArray().key("k").beginObject().key("x").string("").endObject().endObject();
  out.beginArray().endArray();
  out.endArray().key("last").number(0).endObject();
  const Json tree = {{"date", "2025-06-18"},
                     {"tasks",
                      {{{"id", "a"}, {"n", std::numeric_limits<std::int64_t>::min()}},
                       {{"empty", Json::array()}, {"k", {{"x", ""}}}},
                       Json::array()}},
                     {"last", 0}};
  EXPECT_EQ(out.take(), dumped(tree));
}

}  // namespace
}  // namespace tovra
