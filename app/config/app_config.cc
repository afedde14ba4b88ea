#include "app/config/app_config.h"

#include <memory>

#include "app/build_settings.h"

namespace tovra {
namespace {
std::unique_ptr<AppConfig>& slot() {
  static std::unique_ptr<AppConfig> config;
  return config;
}
}  // namespace

const char* environmentName(Environment environment) {
  switch (environment) {
    case Environment::dev: return "dev";
    case Environment::staging: return "staging";
    case Environment::prod: return "prod";
  }
  return "prod";
}

AppConfig AppConfig::builtIn() {
  AppConfig c;
  c.environment = Environment::prod;
  c.supabaseUrl = build_settings::kSupabaseUrl;
  c.supabaseAnonKey = build_settings::kSupabaseAnonKey;
  c.googleDesktopClientId = build_settings::kGoogleDesktopClientId;
  c.posthogApiKey = build_settings::kPosthogApiKey;
  c.posthogHost = build_settings::kPosthogHost;
  c.dropboxApiUrl = build_settings::kDropboxApiUrl;
  c.dropboxContentUrl = build_settings::kDropboxContentUrl;
  c.googleDriveApiUrl = build_settings::kGoogleDriveApiUrl;
  c.microsoftGraphUrl = build_settings::kMicrosoftGraphUrl;
  c.googleIntegrationClientId = build_settings::kGoogleIntegrationClientId;
  c.googleIntegrationClientSecret = build_settings::kGoogleIntegrationClientSecret;
  c.googleAccountsUrl = build_settings::kGoogleAccountsUrl;
  c.googleOAuthUrl = build_settings::kGoogleOAuthUrl;
  c.googleApisUrl = build_settings::kGoogleApisUrl;
  c.microsoftLoginUrl = build_settings::kMicrosoftLoginUrl;
  c.microsoftClientId = build_settings::kMicrosoftClientId;
  c.enableProjects = build_settings::kEnableProjects;
  for (const build_settings::IntegrationSettingRow& row : build_settings::kIntegrationSettings)
    c.integrations[row.providerId] = IntegrationSettings{row.apiUrl, row.webUrl, row.appKey};
  return c;
}

const IntegrationSettings& AppConfig::integration(std::string_view providerId) const {
  static const IntegrationSettings kNone;
  const auto found = integrations.find(providerId);
  return found == integrations.end() ? kNone : found->second;
}

const AppConfig& AppConfig::initialize() {
  if (!slot()) slot() = std::make_unique<AppConfig>(builtIn());
  return *slot();
}

const AppConfig& AppConfig::instance() { return initialize(); }

void AppConfig::replaceForTesting(const AppConfig& config) { slot() = std::make_unique<AppConfig>(config); }

const std::string& SUPABASE_URL() { return AppConfig::instance().supabaseUrl; }
const std::string& SUPABASE_ANON_KEY() { return AppConfig::instance().supabaseAnonKey; }
const std::string& POSTHOG_API_KEY() { return AppConfig::instance().posthogApiKey; }
const std::string& POSTHOG_HOST() { return AppConfig::instance().posthogHost; }
bool syncSessions() { return AppConfig::instance().syncSessions; }
bool syncHourlyAggregates() { return AppConfig::instance().syncHourlyAggregates; }
bool syncHourlyProjectAggregates() { return AppConfig::instance().syncHourlyProjectAggregates; }
bool syncTasks() { return AppConfig::instance().syncTasks; }
bool syncDailySummaries() { return AppConfig::instance().syncDailySummaries; }

std::string DEEP_LINK_SCHEME() {
  return AppConfig::instance().supabaseUrl == kLocalDevelopmentBackendUrl ? "iotovradev" : "vodedov";
}

}  // namespace tovra
