// BackendProvider: the remote half of the offline-first layer. Reads, upserts and deletes rows of the
// records' REST tables through the hosted-backend client, in the records' backend form.
//
// Writes travel the backend client's sender, which is the upload queue in the app: an upsert is a POST
// of the backend row to /rest/v1/<table> filtered on the record's id (asking for the stored row back), a
// delete a DELETE on the same table with the same filter. The upkeep of the queue reads these requests.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/models/record_type.h"
#include "app/platform/backend/backend_client.h"
#include "app/store/offline/record_query.h"

namespace tovra {

class BackendProvider {
 public:
  // `client` must outlive the provider.
  explicit BackendProvider(BackendClient& client) : _client(&client) {}

  // The matching rows, with the associated rows embedded as the adapters read them. Throws RestError
  // for an error answer and std::invalid_argument for a field without a backend column.
  Task<nlohmann::ordered_json> fetchRows(models::RecordType type, RecordQuery query);
  // Throws RestError for an error answer (a request that got no answer comes back from the queue as 501).
  Task<void> upsertRow(models::RecordType type, nlohmann::ordered_json row);
  // Deletes the row with this id.
  Task<void> deleteRow(models::RecordType type, nlohmann::ordered_json id);

  // "*" followed by one "<field>:<table>(*)" per association of the type: "*,category:categories(*)".
  static std::string selectFor(models::RecordType type);

 private:
  BackendClient* _client;
};

}  // namespace tovra
