#include "app/services/categories/effective_categories.h"

#include <gtest/gtest.h>

#include <vector>

namespace tovra {
namespace {

using models::Category;
using models::UserCategorySetting;

TEST(EffectiveCategories, LaysTheUsersFlagsOverTheCategoriesInListOrder) {
  const std::vector<Category> categories = {
      {.id = 5,
       .userId = "owner",
       .displayName = "Email",
       .colorHex = "#54a0ff",
       .isWorkCategory = true,
       .enableIdleDetection = true},
      {.displayName = "No id", .colorHex = "#000000", .isFocusCategory = true},
      {.id = 2, .displayName = "Games", .colorHex = "#ff4757", .isDistractionCategory = true},
      {.id = 7, .displayName = "Old name", .colorHex = "#111111"},
      {.id = 7, .displayName = "New name", .colorHex = "#222222"},
  };
  const std::vector<UserCategorySetting> settings = {
      {.id = "s1", .userId = "u1", .categoryId = 5, .isWorkCategory = false, .isFocusCategory = false},
      {.id = "s2",
       .userId = "u1",
       .categoryId = 5,
       .isWorkCategory = true,
       .isFocusCategory = true,
       .isDistractionCategory = true},
      {.id = "s3", .userId = "u1", .categoryId = 99, .isFocusCategory = true},
  };

  const CategoryMap map = resolveEffectiveCategories(categories, settings);

  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map.entries()[0].first, 5);
  EXPECT_EQ(map.entries()[1].first, 2);
  EXPECT_EQ(map.entries()[2].first, 7);

  // The later of two settings wins; name, colour, owner and idle detection stay the category's.
  const Category* email = map.find(5);
  ASSERT_NE(email, nullptr);
  EXPECT_TRUE(email->isFocusCategory);
  EXPECT_TRUE(email->isWorkCategory);
  EXPECT_TRUE(email->isDistractionCategory);
  EXPECT_TRUE(email->enableIdleDetection);
  EXPECT_EQ(email->displayName, "Email");
  EXPECT_EQ(email->colorHex, "#54a0ff");
  EXPECT_EQ(email->userId, "owner");

  // Without a setting the category is unchanged.
  EXPECT_TRUE(map.find(2)->isDistractionCategory);
  EXPECT_FALSE(map.find(2)->isFocusCategory);

  // A later category with the same id replaces the value and keeps the first position.
  EXPECT_EQ(map.find(7)->displayName, "New name");
  EXPECT_EQ(map.find(99), nullptr);
}

TEST(EffectiveCategories, EmptyInputsGiveAnEmptyMap) {
  EXPECT_TRUE(resolveEffectiveCategories({}, {}).empty());
  EXPECT_TRUE(resolveEffectiveCategories({}, {{.categoryId = 1, .isFocusCategory = true}}).empty());
}

}  // namespace
}  // namespace tovra
