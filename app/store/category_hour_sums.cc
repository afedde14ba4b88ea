#include "app/store/category_hour_sums.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>

#include "app/store/stored_categories.h"

namespace tovra {

using models::Category;
using models::HourlyCategoryAggregate;

namespace {

constexpr std::int64_t kMicrosPerHour = std::int64_t{3600} * 1'000'000;

std::int64_t floorDiv(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// The local wall-clock hour a block starts in, counted from the epoch.
std::int64_t localHourOf(const DateTime& start) {
  const DateTime local = start.toLocal();
  return floorDiv(local.microsecondsSinceEpoch() + local.timeZoneOffset().count(), kMicrosPerHour);
}

struct Sum {
  std::optional<std::int64_t> firstMicros;
  std::int64_t seconds = 0;
  std::int64_t switches = 0;
};

// Local hour, user (index into the users seen), category row key (-1: none).
using SumKey = std::tuple<std::int64_t, std::size_t, std::int64_t>;

class Summer {
 public:
  explicit Summer(LocalRecordStore& store) : _categories(store) {}

  void add(const DateTime& start, std::optional<std::string_view> user, std::optional<std::int64_t> categoryKey,
           std::int64_t seconds, std::int64_t switches) {
    const std::int64_t category = _categoryKey(categoryKey);
    Sum& sum = _sums[SumKey{localHourOf(start), _userIndex(user), category}];
    const std::int64_t micros = start.microsecondsSinceEpoch();
    sum.firstMicros = std::min(sum.firstMicros.value_or(micros), micros);
    sum.seconds += seconds;
    sum.switches += switches;
  }

  std::vector<HourlyCategoryAggregate> take() {
    std::vector<HourlyCategoryAggregate> out;
    out.reserve(_sums.size());
    for (const auto& [key, sum] : _sums) {
      const auto& [hour, user, category] = key;
      HourlyCategoryAggregate row;
      row.userId = _users[user];
      if (category >= 0) row.category = _categories.of(category);
      if (row.category) row.categoryId = row.category->id;
      row.hour = DateTime::fromMicrosecondsSinceEpoch(*sum.firstMicros, true);
      row.durationSeconds = sum.seconds;
      row.switchCount = sum.switches;
      out.push_back(std::move(row));
    }
    return out;
  }

 private:
  std::size_t _userIndex(std::optional<std::string_view> user) {
    for (std::size_t i = 0; i < _users.size(); ++i)
      if (_users[i].has_value() == user.has_value() && (!user || *_users[i] == *user)) return i;
    _users.push_back(user ? std::optional<std::string>(*user) : std::nullopt);
    return _users.size() - 1;
  }

  // The row key of the category the row names, or -1 when it names none that can be found (as the
  // row-by-row read leaves such a row without a category).
  std::int64_t _categoryKey(std::optional<std::int64_t> key) { return _categories.of(key) ? *key : -1; }

  StoredCategories _categories;
  std::vector<std::optional<std::string>> _users;
  std::map<SumKey, Sum> _sums;
};

}  // namespace

std::vector<HourlyCategoryAggregate> sumCategoryHours(LocalRecordStore& store, const TimeCondition& window) {
  // The columns one by one instead of whole rows, all from the index on `hour`, which the text bounds
  // narrow. (The row's id is not read: a sum has none.)
  std::string sql =
      "SELECT _cask_id, user_id, category_Category_cask_id, hour, duration_seconds, switch_count "
      "FROM HourlyCategoryAggregate WHERE hour IS NOT NULL";
  std::vector<sqlite::Value> bounds;
  if (const std::string narrowed = window.textBoundsSql("hour", bounds); !narrowed.empty()) sql += " AND " + narrowed;
  sqlite::Statement statement = store.connection().prepare(sql);
  statement.bindAll(bounds);

  Summer summer(store);
  std::vector<std::int64_t> unreadable;
  while (statement.step()) {
    if (statement.columnType(3) != SQLITE_TEXT) continue;
    const std::optional<DateTime> start = DateTime::tryParse(statement.columnText(3));
    if (!window.holds(start)) continue;
    const int user = statement.columnType(1);
    const int switches = statement.columnType(5);
    if ((user != SQLITE_NULL && user != SQLITE_TEXT) || statement.columnType(4) != SQLITE_INTEGER ||
        (switches != SQLITE_NULL && switches != SQLITE_INTEGER)) {
      unreadable.push_back(statement.columnInt(0));
      continue;
    }
    std::optional<std::int64_t> category;
    if (statement.columnType(2) == SQLITE_INTEGER) category = statement.columnInt(2);
    summer.add(*start, user == SQLITE_TEXT ? std::optional<std::string_view>(statement.columnText(1)) : std::nullopt,
               category, statement.columnInt(4), switches == SQLITE_INTEGER ? statement.columnInt(5) : 0);
  }
  // The store reads these again, row by row, to tell (once) why they are left out.
  for (std::int64_t key : unreadable) {
    for (const HourlyCategoryAggregate& row : store.get<HourlyCategoryAggregate>({{"_cask_id", key}}, 1)) {
      const std::optional<std::int64_t> category = row.category ? row.category->caskId : std::nullopt;
      summer.add(row.hour, row.userId ? std::optional<std::string_view>(*row.userId) : std::nullopt, category,
                 row.durationSeconds, row.switchCount);
    }
  }
  return summer.take();
}

}  // namespace tovra
