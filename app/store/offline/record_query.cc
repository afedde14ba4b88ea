#include "app/store/offline/record_query.h"

#include <stdexcept>

namespace tovra {

namespace {

sqlite::Value localValue(const nlohmann::ordered_json& value) {
  if (value.is_null()) return nullptr;
  if (value.is_boolean()) return std::int64_t{value.get<bool>() ? 1 : 0};
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number()) return value.get<double>();
  if (value.is_string()) return value.get<std::string>();
  throw std::invalid_argument("A query value must be text, a number, a boolean or null");
}

}  // namespace

std::vector<FieldCondition> localConditions(const RecordQuery& query) {
  std::vector<FieldCondition> out;
  out.reserve(query.where.size());
  for (const auto& condition : query.where) out.push_back({condition.field, localValue(condition.value)});
  return out;
}

std::optional<std::string> singleConditionKey(models::RecordType type, const RecordQuery& query) {
  if (query.where.size() != 1 || !query.within.empty()) return std::nullopt;
  const auto& condition = query.where.front();
  std::string key(models::recordTypeName(type));
  key += "|" + condition.field + "|==|" + condition.value.dump() + "|";
  key += query.limit ? std::to_string(*query.limit) : "null";
  return key;
}

}  // namespace tovra
