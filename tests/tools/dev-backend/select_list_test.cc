#include "tools/dev-backend/select_list.h"

#include <gtest/gtest.h>

namespace tovra::devbackend {
namespace {

TEST(SelectList, ShapesColumnsAndEmbeddedRows) {
  const Json categories = Json::array({Json{{"id", 1}, {"display_name", "Coding"}, {"color_hex", "#10ac84"}}});
  RowLookup lookup = [&categories](const std::string& table, const Json& id) -> Json {
    if (table != "categories") return nullptr;
    for (const auto& row : categories)
      if (row["id"] == id) return row;
    return nullptr;
  };
  const Json rule = {{"id", "r1"}, {"app_name", "Code"}, {"category_id", 1}};
  const Json orphan = {{"id", "r2"}, {"app_name", "X"}, {"category_id", nullptr}};
  struct Case {
    const char* select;
    Json row;
    Json want;
  };
  const Case cases[] = {
      {"*", rule, rule},
      {"app_name, id", rule, Json{{"app_name", "Code"}, {"id", "r1"}}},
      {"name:app_name", rule, Json{{"name", "Code"}}},
      {"missing", rule, Json{{"missing", nullptr}}},
      {"*,category:categories(*)", rule,
       Json{{"id", "r1"}, {"app_name", "Code"}, {"category_id", 1}, {"category", categories[0]}}},
      {"id,categories(display_name)", rule, Json{{"id", "r1"}, {"categories", {{"display_name", "Coding"}}}}},
      {"id,category:categories!fk(id)", rule, Json{{"id", "r1"}, {"category", {{"id", 1}}}}},
      {"id,category:categories(*)", orphan, Json{{"id", "r2"}, {"category", nullptr}}},
  };
  for (const auto& c : cases) EXPECT_EQ(shapeRow(c.row, parseSelect(c.select), lookup), c.want) << c.select;
}

TEST(SelectList, RefusesWhatItCannotRead) {
  for (const char* bad : {"id,", "category:categories(*", "a b", "x:categories(*))", "1abc", "a;drop"})
    EXPECT_THROW(parseSelect(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace tovra::devbackend
