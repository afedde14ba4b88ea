// The 38 migrations of the records database, from 20260621111611 to 20261019041048.
#pragma once

#include <vector>

#include "app/store/migration.h"

namespace tovra {

const std::vector<Migration>& recordsMigrations();

}  // namespace tovra
