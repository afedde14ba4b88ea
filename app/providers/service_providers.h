// Service providers of the shell: each service made once, on first read, and kept for the graph's life
// (packageInfoProvider only while somebody listens).
//
// Providers of services that arrive with their own features join here or next to them: the agent
// server and the tray controller.
#pragma once

#include <memory>
#include <vector>

#include "app/platform/desktop/package_info.h"
#include "app/platform/state/future_provider.h"
#include "app/platform/state/notifier_provider.h"
#include "app/platform/state/provider.h"

namespace tovra {

class DailySummaryCatchUp;
class DailyUsageReporter;
class DataPreferencesNotifier;
class FeedbackService;
class StartupService;
class TaskService;
class TaskSyncIntegration;

extern const Provider<std::shared_ptr<FeedbackService>> feedbackServiceProvider;
extern const Provider<std::shared_ptr<StartupService>> startupServiceProvider;
// The two-way sync services TaskService pushes every task change to, all eleven whether connected or not
// (each decides for itself whether there is anything to do), in the order of kTaskSyncProviderIds: the
// calendars, then the trackers. One tracker also mirrors completion (TaskCompletionSync).
extern const Provider<std::vector<std::shared_ptr<TaskSyncIntegration>>> calendarSyncIntegrationsProvider;
extern const Provider<std::vector<std::shared_ptr<TaskSyncIntegration>>> taskTrackerSyncIntegrationsProvider;
extern const Provider<std::vector<std::shared_ptr<TaskSyncIntegration>>> taskSyncIntegrationsProvider;
// The task service over the repository, the sync services and the signed-in user's id; made again when
// the repository or the list changes.
extern const Provider<std::shared_ptr<TaskService>> taskServiceProvider;
// The app's name, version and executable as the system reports them. Logs "Failed to read the app
// version" and fails (no retry) when it cannot.
extern const FutureProvider<PackageInfo> packageInfoProvider;
// Reports the previous day's usage to analytics on an hourly timer, the first tick an hour after it is
// made (nothing at creation); disposal stops the timer.
extern const Provider<std::shared_ptr<DailyUsageReporter>> dailyUsageReporterProvider;
// Reads the daily summaries of the days whose block rows went up again, once the upload queue has none
// left waiting, and then raises the refresh counter; made again with the repository, keeping the days
// not read yet.
extern const Provider<std::shared_ptr<DailySummaryCatchUp>> dailySummaryCatchUpProvider;
// The storage choice and the AI mail summary switch; changes are reported to the user's backend row.
extern const NotifierProvider<DataPreferencesNotifier> dataPreferencesProvider;

}  // namespace tovra
