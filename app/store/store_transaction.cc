#include "app/store/store_transaction.h"

namespace tovra {

void inStoreTransaction(sqlite::Connection& connection, const std::function<void()>& fn) {
  if (sqlite3_get_autocommit(connection.handle())) {
    connection.transaction(fn);
    return;
  }
  connection.exec("SAVEPOINT store_write");
  try {
    fn();
  } catch (...) {
    try {
      connection.exec("ROLLBACK TO store_write");
      connection.exec("RELEASE store_write");
    } catch (...) {
      // The original failure matters more.
    }
    throw;
  }
  connection.exec("RELEASE store_write");
}

}  // namespace tovra
