#include "app/services/settings/user_preferences_service.h"

#include <cstdio>
#include <exception>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/log_failure.h"
#include "app/i18n/app_locale.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/backend/backend_errors.h"
#include "app/platform/desktop/device_time_zone.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTag = UserPreferencesService::kTag;

// Upserts `fields` into the user's row; failures are logged with `failure` and swallowed.
Task<void> upsertLogged(SupabaseService& service, Json fields, const char* failure, const char* done) {
  const std::exception_ptr error = co_await captureFailure(service.upsertUserPreferences(std::move(fields)));
  if (failureIs<RestWriteHeld>(error)) {
    // Queued behind an older write of the row: it goes out in turn.
    AppLogger::debug(kTag, std::string(failure) + " for now: the write waits in the upload queue");
  } else if (error) {
    logFailure(kTag, failure, error, AppLogger::Level::error);
  } else if (done) {
    AppLogger::debug(kTag, done);
  }
}

}  // namespace

UserPreferencesService::Sources UserPreferencesService::deviceSources() {
  return {[] { return deviceTimeZoneName(); },
          [] { return std::string(languageCode(LocaleSettings::instance().currentLocale())); }};
}

Task<void> UserPreferencesService::syncPreferences() {
  std::shared_ptr<SupabaseService> service;
  try {
    service = std::make_shared<SupabaseService>();
  } catch (const std::exception& e) {
    AppLogger::error(kTag, "Sync preferences failed", e.what(), currentStackTrace());
    co_return;
  }
  co_await syncPreferences(*service);
}

Task<void> UserPreferencesService::syncPreferences(SupabaseService& service, Sources sources) {
  if (!service.currentUser()) {
    AppLogger::debug(kTag, "No logged in user. Skipping preference sync.");
    co_return;
  }
  std::string timeZone;
  std::string language;
  try {
    timeZone = sources.timeZoneName();
    language = sources.languageCode();
  } catch (const std::exception& e) {
    AppLogger::error(kTag, "Sync preferences failed", e.what(), currentStackTrace());
    co_return;
  }
  AppLogger::debug(kTag, "Syncing preferences: timezone=" + timeZone + ", language=" + language);
  Json fields = {{"timezone", timeZone}, {"language_code", language}};
  co_await upsertLogged(service, std::move(fields), "Sync preferences failed", "Synced successfully.");
}

Task<void> UserPreferencesService::syncDataPreferences(bool aiMailSummaryEnabled,
                                                       std::optional<DataStoragePreference> preference,
                                                       SupabaseService& service) {
  if (!service.currentUser()) {
    AppLogger::debug(kTag, "No logged in user. Skipping data preference sync.");
    co_return;
  }
  Json fields = Json::object();
  if (preference) fields[kStoragePreferenceColumn] = std::string(storageKeyOf(*preference));
  fields["ai_mail_summary_enabled"] = aiMailSummaryEnabled;
  co_await upsertLogged(service, std::move(fields), "Sync data preferences failed", "Data preferences synced.");
}

Task<void> UserPreferencesService::syncTutorialCompleted(bool completed, SupabaseService& service) {
  if (!service.currentUser()) co_return;
  Json fields = {{"tutorial_completed", completed}};
  co_await upsertLogged(service, std::move(fields), "Sync tutorial completed failed", nullptr);
}

Task<void> UserPreferencesService::syncOnboardingCompleted(SupabaseService& service) {
  if (!service.currentUser()) co_return;
  Json fields = {{"onboarding_completed", true}};
  co_await upsertLogged(service, std::move(fields), "Sync onboarding completed failed", nullptr);
}

Task<void> UserPreferencesService::syncOnboardingAnswers(OnboardingAnswers answers) {
  std::shared_ptr<SupabaseService> service = answers.supabaseService;
  if (!service) {
    try {
      service = std::make_shared<SupabaseService>();
    } catch (const std::exception& e) {
      AppLogger::error(kTag, "Sync onboarding answers failed", e.what(), currentStackTrace());
      co_return;
    }
  }
  if (!service->currentUser()) {
    AppLogger::debug(kTag, "No logged in user. Skipping onboarding answers sync.");
    co_return;
  }
  co_await upsertLogged(*service, onboardingAnswerFields(answers), "Sync onboarding answers failed",
                        "Onboarding answers synced.");
}

Json UserPreferencesService::onboardingAnswerFields(const OnboardingAnswers& answers) {
  Json days = Json::array();
  for (int day = 0; day < static_cast<int>(answers.workDays.size()); ++day)
    if (answers.workDays[static_cast<std::size_t>(day)]) days.push_back(day);
  return Json{{"role", answers.role},
              {"work_start", formatTimeOfDay(answers.workStart)},
              {"work_end", formatTimeOfDay(answers.workEnd)},
              {"work_days", std::move(days)}};
}

std::string UserPreferencesService::formatTimeOfDay(TimeOfDay time) {
  char text[16];
  std::snprintf(text, sizeof(text), "%02d:%02d", time.hour, time.minute);
  return text;
}

}  // namespace tovra
