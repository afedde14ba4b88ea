// DatabaseClosedError: a call reached a database that was closed under it (sign-out, clearing local
// data, shutdown). Work that outlives the database meets it and is expected to; it is told apart by
// its type (failureIs<DatabaseClosedError>, logFailure), never by its text.
#pragma once

#include <stdexcept>

namespace tovra {

class DatabaseClosedError : public std::runtime_error {
 public:
  DatabaseClosedError() : std::runtime_error("database_closed: the records database is closed") {}
};

}  // namespace tovra
