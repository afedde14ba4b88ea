#include "app/store/offline/memory_cache.h"

#include <gtest/gtest.h>

namespace tovra {
namespace {

using models::RecordType;

models::Category named(const std::string& name) { return models::Category{.id = 1, .displayName = name, .colorHex = "#000000"}; }

TEST(MemoryCache, WithoutTypesItCachesNothing) {
  MemoryCache cache;
  cache.store(RecordType::Category, {}, {named("A")});
  EXPECT_FALSE(cache.find(RecordType::Category, {}));
}

TEST(MemoryCache, KeepsResultsPerQueryUntilTheTypeIsWritten) {
  MemoryCache cache({RecordType::Category});
  const RecordQuery all;
  const RecordQuery work = RecordQuery::whereEquals("displayName", "Work");
  RecordQuery firstWork = work;
  firstWork.limit = 1;
  cache.store(RecordType::Category, all, {named("A"), named("B")});
  cache.store(RecordType::Category, work, {named("Work")});
  cache.store(RecordType::Task, all, {});  // not a cached type

  ASSERT_TRUE(cache.find(RecordType::Category, all));
  EXPECT_EQ(cache.find(RecordType::Category, all)->size(), 2u);
  EXPECT_EQ(std::get<models::Category>(cache.find(RecordType::Category, work)->at(0)).displayName, "Work");
  EXPECT_FALSE(cache.find(RecordType::Category, firstWork));  // another limit is another query
  EXPECT_FALSE(cache.find(RecordType::Task, all));

  cache.invalidate(RecordType::Category);
  EXPECT_FALSE(cache.find(RecordType::Category, all));
  EXPECT_FALSE(cache.find(RecordType::Category, work));
}

}  // namespace
}  // namespace tovra
