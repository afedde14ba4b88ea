// computeBlockRows: the block statistics of a covered range, computed from sessions alone.
//
//   BlockRows rows = computeBlockRows(std::move(input));
//
// Each covered block gets the seconds of every given session that overlaps it: per category, with the
// context switches counted there; per application and web domain; per project. A session's category is
// its own record, else the default one (the first named "Miscellaneous", else the first category); its
// functional group is that of the user's effective category of the same id. A switch is a change of
// group from the previous counted session that started on the same local day, counted under the
// session's category in the block where it starts; the first session of a day counts none. Sessions
// shorter than a second, sessions without any category and projects not stored locally count nowhere.
// No storage and no clock: the caller reads the inputs and saves the rows.
#pragma once

#include <compare>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/models/hourly_app_aggregate.h"
#include "app/models/hourly_category_aggregate.h"
#include "app/models/hourly_project_aggregate.h"
#include "app/models/project.h"
#include "app/services/sessions/category_map.h"
#include "app/services/sessions/covered_range.h"

namespace tovra {

using CategoryPtr = std::shared_ptr<const models::Category>;
using BlockTotals = std::unordered_map<std::int64_t, std::int64_t>;  // block start (µs) -> seconds

// The category id a row is keyed by: its own, else its category's.
std::optional<std::int64_t> categoryIdOf(const std::optional<std::int64_t>& categoryId, const CategoryPtr& category);

// The application a block's seconds are counted under. Kept as fields, never as joined text that would
// have to be split again: an application name may itself contain "|".
struct AppKey {
  std::string appName;
  std::string domain;  // empty when none
  std::int64_t categoryId = 0;

  auto operator<=>(const AppKey&) const = default;

  // name|domain|category id, the text the row id is derived from. Only the name can hold "|" (a domain
  // never does), so the text names one key, as it does on every other device.
  std::string text() const { return appName + "|" + domain + "|" + std::to_string(categoryId); }
};

// A block and application that a session the caller deleted counted under.
struct RemovedAppKey {
  std::int64_t blockMicros = 0;
  AppKey app;

  auto operator<=>(const RemovedAppKey&) const = default;
};

// A computed row, with the name its id is derived from. The id (a SHA-1) is computed only for rows
// that are written: an unchanged day writes none.
template <class R>
struct FreshRow {
  R row;
  std::string idName;
};

struct BlockRowsInput {
  std::string userId;
  CoveredRange range;
  std::vector<models::AppSession> sessions;         // the user's sessions touching the range, in any order
  std::vector<models::AppSession> removedSessions;  // the user's sessions the caller has just deleted
  std::vector<CategoryPtr> categories;              // the stored categories, in stored order
  std::unordered_map<std::string, std::shared_ptr<const models::Project>> projects;  // local projects by id
  CategoryMap effectiveCategories;                  // the categories with the user's settings laid over them
};

struct BlockRows {
  // In the order blocks, then keys, were first met.
  std::vector<FreshRow<models::HourlyCategoryAggregate>> categoryRows;
  std::vector<FreshRow<models::HourlyAppAggregate>> appRows;
  std::vector<FreshRow<models::HourlyProjectAggregate>> projectRows;
  // Seconds per covered block, the removed sessions' time included: what the stored rows may be lowered to.
  BlockTotals blockTotals;
  std::set<RemovedAppKey> removedAppKeys;  // where the removed sessions counted
};

BlockRows computeBlockRows(BlockRowsInput input);

}  // namespace tovra
