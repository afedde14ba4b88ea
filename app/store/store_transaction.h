// A transaction that nests: a new one when none is open, a savepoint inside an open one.
#pragma once

#include <functional>

#include "app/core/sqlite/sqlite.h"

namespace tovra {

// Runs `fn` atomically; everything it wrote is undone when it throws, and the exception passes on.
void inStoreTransaction(sqlite::Connection& connection, const std::function<void()>& fn);

}  // namespace tovra
