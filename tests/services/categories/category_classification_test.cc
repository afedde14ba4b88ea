#include "app/services/categories/category_classification.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

using models::Category;
using models::UserCategorySetting;

TEST(CategoryClassification, TheClassShownComesFromTheSettingElseTheCategoryFocusFirst) {
  const Category focusCategory{.id = 1, .displayName = "Coding", .isFocusCategory = true, .isWorkCategory = true};
  struct Case {
    const char* what;
    Category category;
    std::optional<UserCategorySetting> setting;
    CategoryClassification want;
  };
  const Case cases[] = {
      {"own focus flag", focusCategory, std::nullopt, CategoryClassification::focus},
      {"own work flag", Category{.id = 2, .isWorkCategory = true}, std::nullopt, CategoryClassification::work},
      {"own distraction", Category{.id = 3, .isDistractionCategory = true}, std::nullopt, CategoryClassification::distraction},
      {"no flags", Category{.id = 4}, std::nullopt, CategoryClassification::neutral},
      {"setting all false over focus", focusCategory, UserCategorySetting{.categoryId = 1}, CategoryClassification::neutral},
      {"setting focus and work", Category{.id = 4},
       UserCategorySetting{.categoryId = 4, .isWorkCategory = true, .isFocusCategory = true}, CategoryClassification::focus},
      {"setting distraction only", focusCategory, UserCategorySetting{.categoryId = 1, .isDistractionCategory = true},
       CategoryClassification::distraction},
  };
  for (const auto& c : cases) EXPECT_EQ(classificationShown(c.category, c.setting), c.want) << c.what;
}

TEST(CategoryClassification, EachClassWritesItsFlagsAndReadsBackAsItself) {
  for (auto cls : {CategoryClassification::focus, CategoryClassification::work, CategoryClassification::neutral,
                   CategoryClassification::distraction}) {
    const auto flags = flagsOf(cls);
    const UserCategorySetting setting{.categoryId = 1,
                                      .isWorkCategory = flags.isWorkCategory,
                                      .isFocusCategory = flags.isFocusCategory,
                                      .isDistractionCategory = flags.isDistractionCategory};
    EXPECT_EQ(classificationShown(Category{.id = 1, .isFocusCategory = true}, setting), cls);
  }
  const auto neutral = flagsOf(CategoryClassification::neutral);
  EXPECT_FALSE(neutral.isWorkCategory || neutral.isFocusCategory || neutral.isDistractionCategory);
}

TEST(CategoryClassification, RowsLeaveOutDoNotTrackAndIdlessCategoriesAndRunById) {
  const std::vector<Category> categories = {{.id = 9, .displayName = "Misc"}, {.displayName = "No id"},
                                            {.id = 10, .displayName = "Do Not Track"}, {.id = 1, .displayName = "Coding"}};
  std::vector<std::string> names;
  for (const auto& c : classifiableCategories(categories)) names.push_back(c.displayName);
  EXPECT_EQ(names, (std::vector<std::string>{"Coding", "Misc"}));
}

TEST(CategoryClassification, AnExistingSettingKeepsItsIdUserAndCreationTimeAndTheLastReadCounts) {
  const Category coding{.id = 1, .displayName = "Coding"};
  const std::vector<UserCategorySetting> settings = {{.id = "old", .categoryId = 1}, {.id = "other", .categoryId = 2},
                                                     {.id = "last", .userId = "u0", .categoryId = 1,
                                                      .createdAt = DateTime::local(2026, 1, 1)}};
  const auto existing = settingOf(coding, settings);
  ASSERT_TRUE(existing);
  EXPECT_EQ(existing->id, "last");
  const DateTime now = DateTime::local(2026, 3, 5, 9);
  const auto written = settingForClass(coding, existing, "u1", CategoryClassification::work, now);
  EXPECT_EQ(written.id, "last");
  EXPECT_EQ(written.userId, "u0");
  EXPECT_EQ(written.createdAt, DateTime::local(2026, 1, 1));
  EXPECT_EQ(written.updatedAt, now);
  EXPECT_TRUE(written.isWorkCategory);
  EXPECT_FALSE(written.isFocusCategory);

  const auto fresh = settingForClass(coding, std::nullopt, "u1", CategoryClassification::neutral, now);
  EXPECT_TRUE(fresh.id && !fresh.id->empty());
  EXPECT_EQ(fresh.userId, "u1");
  EXPECT_EQ(fresh.categoryId, 1);
  EXPECT_FALSE(fresh.createdAt);
}

}  // namespace
}  // namespace tovra
