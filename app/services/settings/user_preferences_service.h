// UserPreferencesService: writes the signed-in user's row of the backend table "user_preferences":
// time zone and language, storage choices, the tour and onboarding flags, and the onboarding answers.
//
// Every write is an upsert of the user's row with "user_id" and "updated_at" (UTC, "Z"). Without a
// signed-in user nothing is sent. Failures are logged as errors (so they reach crash reporting) and
// never thrown: callers fire these and go on.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/core/async/task.h"
#include "app/services/auth/supabase_service.h"
#include "app/store/data_storage_preference.h"

namespace tovra {

class UserPreferencesService {
 public:
  static constexpr const char* kTag = "UserPreferencesService";
  static constexpr const char* kTable = "user_preferences";
  // The row's key, and the column of the storage choice (a storage key).
  static constexpr const char* kUserIdColumn = "user_id";
  static constexpr const char* kStoragePreferenceColumn = "data_storage_preference";

  struct TimeOfDay {
    int hour = 0;
    int minute = 0;
  };

  struct OnboardingAnswers {
    std::string role;
    // Absent: a new SupabaseService over the configured client.
    std::shared_ptr<SupabaseService> supabaseService;
    std::array<bool, 7> workDays{};  // Sunday first
    TimeOfDay workEnd;
    TimeOfDay workStart;
  };

  // Where syncPreferences reads the device's time-zone name and the app's language code; the provider
  // graph holds the ones its callers use, which tests replace.
  struct Sources {
    std::function<std::string()> timeZoneName;
    std::function<std::string()> languageCode;
  };
  // deviceTimeZoneName() and the current locale's language code.
  static Sources deviceSources();

  UserPreferencesService() = delete;

  // timezone and language_code, over the configured client or `service`.
  static Task<void> syncPreferences();
  static Task<void> syncPreferences(SupabaseService& service, Sources sources = deviceSources());
  // ai_mail_summary_enabled and, when given, data_storage_preference (its storage key): only the user's
  // pick of a mode writes that column.
  static Task<void> syncDataPreferences(bool aiMailSummaryEnabled, std::optional<DataStoragePreference> preference,
                                        SupabaseService& service);
  // tutorial_completed.
  static Task<void> syncTutorialCompleted(bool completed, SupabaseService& service);
  // onboarding_completed = true.
  static Task<void> syncOnboardingCompleted(SupabaseService& service);
  // role, work_start and work_end ("09:05"), work_days (positions of the chosen days, Sunday = 0).
  static Task<void> syncOnboardingAnswers(OnboardingAnswers answers);

  // The fields syncOnboardingAnswers sends, in order.
  static nlohmann::ordered_json onboardingAnswerFields(const OnboardingAnswers& answers);
  // "HH:MM", each part two digits.
  static std::string formatTimeOfDay(TimeOfDay time);
};

}  // namespace tovra
