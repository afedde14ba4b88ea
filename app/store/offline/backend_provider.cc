#include "app/store/offline/backend_provider.h"

#include <stdexcept>

#include "app/models/record_adapter.h"

namespace tovra {

using Json = nlohmann::ordered_json;

std::string BackendProvider::selectFor(models::RecordType type) {
  std::string select = "*";
  for (const auto& field : models::adapterDescription(type).backendFields) {
    if (!field.isAssociation() || !field.associated) continue;
    select += "," + std::string(field.column) + ":" + std::string(models::adapterDescription(*field.associated).backendTable) + "(*)";
  }
  return select;
}

Task<Json> BackendProvider::fetchRows(models::RecordType type, RecordQuery query) {
  const auto& description = models::adapterDescription(type);
  TableQuery request = _client->from(std::string(description.backendTable));
  request.select(selectFor(type));
  for (const auto& condition : query.where) {
    auto column = description.backendColumnOf(condition.field);
    if (!column) throw std::invalid_argument("No backend column for " + condition.field);
    request.eq(std::string(*column), condition.value);
  }
  // Time windows are left to the local read after hydration: fetching more rows is harmless, and with
  // a window the limit is not the backend's to apply.
  if (query.limit && query.within.empty()) request.limit(*query.limit);
  co_return co_await request.execute();
}

Task<void> BackendProvider::upsertRow(models::RecordType type, Json row) {
  const auto& description = models::adapterDescription(type);
  TableQuery request = _client->from(std::string(description.backendTable));
  request.select(selectFor(type));
  if (auto id = row.find("id"); id != row.end() && !id->is_null()) request.eq("id", *id);
  co_await request.upsert(std::move(row));
}

Task<void> BackendProvider::deleteRow(models::RecordType type, Json id) {
  const auto& description = models::adapterDescription(type);
  TableQuery request = _client->from(std::string(description.backendTable));
  request.eq("id", std::move(id));
  co_await request.remove();
}

}  // namespace tovra
