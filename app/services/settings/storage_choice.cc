#include "app/services/settings/storage_choice.h"

namespace tovra {

StorageChange storageChangeFor(DataStoragePreference current, DataStoragePreference chosen) {
  if (current == chosen) return StorageChange::none;
  if (chosen == DataStoragePreference::cloudSync) return StorageChange::confirmFirst;
  return StorageChange::apply;
}

}  // namespace tovra
