// What choosing a storage mode on the data settings page does: nothing for the mode in use, a
// confirmation before moving into cloud sync (only new activity is uploaded), else the change at once.
#pragma once

#include "app/store/data_storage_preference.h"

namespace tovra {

enum class StorageChange { none, confirmFirst, apply };

StorageChange storageChangeFor(DataStoragePreference current, DataStoragePreference chosen);

}  // namespace tovra
