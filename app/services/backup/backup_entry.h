// BackupEntry: one stored backup file as its destination lists it.
#pragma once

#include <string>

#include "app/core/time/date_time.h"

namespace tovra {

struct BackupEntry {
  std::string id;    // the destination's handle for the file, used to download it
  std::string name;  // the file name
  DateTime storedAt;  // the time the destination gives the stored file

  friend bool operator==(const BackupEntry&, const BackupEntry&) = default;
};

}  // namespace tovra
