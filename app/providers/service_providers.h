// Service providers of the shell: each service made once, on first read, and kept for the graph's life
// (packageInfoProvider only while somebody listens).
//
// Providers of services that arrive with their own features join here or next to them: the task
// service and its data providers (tasks), the integrations and their sync coordinators, the agent
// server and the tray controller.
#pragma once

#include <memory>

#include "app/platform/desktop/package_info.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"

namespace tovra {

class DailyUsageReporter;
class DataPreferencesNotifier;
class FeedbackService;
class StartupService;
class TaskService;

extern const Provider<std::shared_ptr<FeedbackService>> feedbackServiceProvider;
extern const Provider<std::shared_ptr<StartupService>> startupServiceProvider;
// The task service over the repository and the signed-in user's id.
extern const Provider<std::shared_ptr<TaskService>> taskServiceProvider;
// The app's name, version and executable as the system reports them. Logs "Failed to read the app
// version" and fails (no retry) when it cannot.
extern const FutureProvider<PackageInfo> packageInfoProvider;
// Reports the previous day's usage to analytics on an hourly timer, the first tick an hour after it is
// made (nothing at creation); disposal stops the timer.
extern const Provider<std::shared_ptr<DailyUsageReporter>> dailyUsageReporterProvider;
// The storage choice and the AI mail summary switch; changes are reported to the user's backend row.
extern const NotifierProvider<DataPreferencesNotifier> dataPreferencesProvider;

}  // namespace tovra
