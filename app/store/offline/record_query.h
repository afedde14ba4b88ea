// A query of the repository: equality conditions on record fields and half-open time windows (all must
// hold), and a row limit. The same query reads the local database (field -> local column) and the
// backend table (field -> backend column); the backend is asked by the equality conditions only, and
// what it returns is stored locally, where the windows apply.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/core/sqlite/sqlite.h"
#include "app/models/record_type.h"
#include "app/store/local_record_store.h"

namespace tovra {

struct WhereCondition {
  std::string field;              // the record's field name ("appName")
  nlohmann::ordered_json value;   // text, number, boolean or null
};

struct RecordQuery {
  std::vector<WhereCondition> where;
  std::optional<int> limit;
  std::vector<TimeCondition> within;

  static RecordQuery whereEquals(std::string field, nlohmann::ordered_json value) {
    RecordQuery query;
    query.where.push_back({std::move(field), std::move(value)});
    return query;
  }
  RecordQuery& andEquals(std::string field, nlohmann::ordered_json value) {
    where.push_back({std::move(field), std::move(value)});
    return *this;
  }
  RecordQuery& withinTime(TimeCondition window) {
    within.push_back(std::move(window));
    return *this;
  }
};

// The local store's conditions: booleans become 1 and 0, as stored.
std::vector<FieldCondition> localConditions(const RecordQuery& query);

// The key under which a lookup of a single condition is shared: type, field, comparison, value and
// limit joined with "|". None when the query has no condition, more than one, or a time window.
std::optional<std::string> singleConditionKey(models::RecordType type, const RecordQuery& query);

}  // namespace tovra
