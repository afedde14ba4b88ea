#include "app/services/analytics/firebase_service.h"

#include <cstdio>

namespace tovra {

Task<void> FirebaseService::initialize() {
  std::fputs("Firebase: Core & monitoring services not initialized. Unsupported platform.\n", stdout);
  std::fflush(stdout);
  co_return;
}

}  // namespace tovra
