#include "app/store/offline/records_database_provider.h"

namespace tovra {

Task<void> RecordsDatabaseProvider::close() {
  if (_closed) co_return;
  _closed = true;
  co_await _database->close();
}

}  // namespace tovra
