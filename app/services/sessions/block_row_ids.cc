#include "app/services/sessions/block_row_ids.h"

#include "app/core/ids/uuid.h"

namespace tovra {

namespace {

std::string idName(std::string_view table, std::string_view userId, std::string_view blockText, std::string_view what) {
  std::string name;
  name.reserve(7 + table.size() + userId.size() + blockText.size() + what.size() + 3);
  name.append("tovra:").append(table).append(":").append(userId).append(":").append(blockText).append(":").append(what);
  return name;
}

}  // namespace

std::string categoryBlockIdName(std::string_view userId, std::string_view blockText, std::int64_t categoryId) {
  return idName("hourly_category_aggregate", userId, blockText, std::to_string(categoryId));
}

std::string appBlockIdName(std::string_view userId, std::string_view blockText, const AppKey& app) {
  return idName("hourly_app_aggregate", userId, blockText, app.text());
}

std::string projectBlockIdName(std::string_view userId, std::string_view blockText, std::string_view projectId) {
  return idName("hourly_project_aggregate", userId, blockText, projectId);
}

std::string blockRowId(std::string_view idName) { return Uuid::v5(Uuid::namespaceUrl, idName); }

}  // namespace tovra
