#include "app/providers/settings_operations.h"

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/dashboard_shell.h"
#include "app/providers/navigation_providers.h"
#include "app/providers/section_tour_notifier.h"
#include "app/providers/service_providers.h"
#include "app/providers/startup_at_login_notifier.h"
#include "app/providers/tour_completed_notifier.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/services/settings/feedback_service.h"
#include "app/services/settings/storage_choice.h"

namespace tovra {

namespace {
constexpr const char* kTag = "Settings";
}

Task<bool> selectStorage(ProviderContainer& graph, DataStoragePreference chosen, ConfirmCloudSwitch confirm) {
  const DataStoragePreference current = graph.read(dataPreferencesProvider).storagePreference;
  StorageChange change = storageChangeFor(current, chosen);
  // A choice lost with the preferences file is made again even when it looks the same, and it may have
  // been an offline one: cloud sync is confirmed first all the same.
  if (!DataPreferences::isKnown())
    change = chosen == DataStoragePreference::cloudSync ? StorageChange::confirmFirst : StorageChange::apply;
  if (change == StorageChange::none) co_return false;
  if (change == StorageChange::confirmFirst && !(co_await confirm())) co_return false;
  co_await graph.read(dataPreferencesProvider.notifier()).setStoragePreference(chosen);
  co_return true;
}

Task<std::optional<ToastRequest>> changeStartAtLogin(ProviderContainer& graph, bool enabled) {
  std::shared_ptr<StartupAtLoginNotifier> notifier = graph.read(startupAtLoginProvider.notifier()).shared_from_this();
  std::exception_ptr failure = co_await captureFailure(notifier->setEnabled(enabled));
  if (!failure) co_return std::nullopt;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    AppLogger::warning(kTag, "Could not change start at login", e.what());
  } catch (...) {
    AppLogger::warning(kTag, "Could not change start at login");
  }
  co_return errorToast(t().preferences.start_at_login_unsupported);
}

std::string helpTourLabel(HelpTour tour) {
  switch (tour) {
    case HelpTour::dashboard: return t().settings.replay_tour;
    case HelpTour::reports: return t().settings.replay_tour_reports;
    case HelpTour::categories: return t().settings.replay_tour_categories;
    case HelpTour::calendar: return t().settings.replay_tour_calendar;
    case HelpTour::integrations: return t().settings.replay_tour_integrations;
    case HelpTour::settings: return t().settings.replay_tour_settings;
  }
  return {};
}

namespace {

Task<void> replaySection(ProviderContainer* graph, const NotifierProvider<SectionTourNotifier>* flag, AppSection section) {
  co_await graph->read(flag->notifier()).resetTour();
  graph->read(pendingNavigationProvider.notifier()).set(section);
}

}  // namespace

Task<void> replayTour(ProviderContainer& graph, HelpTour tour) {
  switch (tour) {
    case HelpTour::dashboard: {
      std::shared_ptr<TourCompletedNotifier> notifier = graph.read(tourCompletedProvider.notifier()).shared_from_this();
      co_await notifier->resetTour();
      break;
    }
    case HelpTour::reports: co_await replaySection(&graph, &reportsTourCompletedProvider, AppSection::reports); break;
    case HelpTour::categories:
      co_await replaySection(&graph, &categoriesTourCompletedProvider, AppSection::categories);
      break;
    case HelpTour::calendar: co_await replaySection(&graph, &calendarTourCompletedProvider, AppSection::calendar); break;
    case HelpTour::integrations:
      co_await replaySection(&graph, &integrationsTourCompletedProvider, AppSection::integrations);
      break;
    case HelpTour::settings: co_await graph.read(preferencesTourCompletedProvider.notifier()).resetTour(); break;
  }
}

AccountProfile accountProfileOf(const std::optional<BackendUser>& user) {
  AccountProfile profile;
  if (user) profile.email = user->email;
  profile.initials = DashboardShell::initialsFor(profile.email);
  if (user) {
    auto name = user->userMetadata.find("full_name");
    if (name != user->userMetadata.end() && name->is_string()) {
      std::string trimmed = trimWhiteSpace(name->get<std::string>());
      if (!trimmed.empty()) profile.fullName = std::move(trimmed);
    }
  }
  return profile;
}

}  // namespace tovra
