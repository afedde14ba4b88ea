// FirebaseService: the remote monitoring services, which this platform does not have.
#pragma once

#include "app/core/async/task.h"

namespace tovra {

class FirebaseService {
 public:
  FirebaseService() = delete;
  // Logs one debug line saying so and returns.
  static Task<void> initialize();
};

}  // namespace tovra
