// A query of the repository: equality conditions on record fields (all must hold) and a row limit.
// The same query reads the local database (field -> local column) and the backend table
// (field -> backend column).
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

  static RecordQuery whereEquals(std::string field, nlohmann::ordered_json value) {
    RecordQuery query;
    query.where.push_back({std::move(field), std::move(value)});
    return query;
  }
};

// The local store's conditions: booleans become 1 and 0, as stored.
std::vector<FieldCondition> localConditions(const RecordQuery& query);

// The key under which a lookup of a single condition is shared: type, field, comparison, value and
// limit joined with "|". None when the query has no condition or more than one.
std::optional<std::string> singleConditionKey(models::RecordType type, const RecordQuery& query);

}  // namespace tovra
