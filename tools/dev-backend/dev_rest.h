// The tables half of the development backend (/rest/v1/<table>): reads with equality filters and
// embedded rows, upserts, and deletes by filter.
//
// Row-level rules: a caller reads its own rows and the shared ones (user_id null); it writes and deletes
// only its own. A row it sends without user_id becomes its own; one naming another user is refused.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/core/http/loopback_server.h"
#include "tools/dev-backend/dev_store.h"

namespace tovra::devbackend {

class DevRest {
 public:
  // Called after a write or delete with the rows as written (or as they were before deletion).
  using RowsChanged = std::function<void(const std::string& table, const std::string& userId, const std::vector<Json>& rows)>;

  explicit DevRest(DevStore& store) : _store(&store) {}
  void onRowsChanged(RowsChanged callback) { _rowsChanged = std::move(callback); }

  // Answers a request whose path starts with /rest/v1/; `userId` is the caller (none = nobody signed in).
  LoopbackResponse handle(const LoopbackRequest& request, const std::optional<std::string>& userId);

 private:
  struct Filter {
    std::string column;
    bool isNull = false;
    std::string value;  // for eq
  };
  LoopbackResponse _read(const TableInfo& table, const LoopbackRequest& request, const std::optional<std::string>& userId);
  LoopbackResponse _upsert(const TableInfo& table, const LoopbackRequest& request, const std::string& userId);
  LoopbackResponse _delete(const TableInfo& table, const LoopbackRequest& request, const std::string& userId);
  static bool _matches(const Json& row, const std::vector<Filter>& filters);

  DevStore* _store;
  RowsChanged _rowsChanged;
};

}  // namespace tovra::devbackend
