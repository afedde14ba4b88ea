#include "app/services/analytics/firebase_service.h"

#include "app/core/log/app_logger.h"

namespace tovra {

Task<void> FirebaseService::initialize() {
  // Only the app's log hears of it: stdout is no place for a line at every start.
  AppLogger::debug("Firebase", "Core & monitoring services not initialized. Unsupported platform.");
  co_return;
}

}  // namespace tovra
