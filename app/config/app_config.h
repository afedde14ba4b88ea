// AppConfig: the built-in configuration, created once and unchanged while the process runs.
// Process-wide because it is the build's constants, read by start-up before any provider graph exists.
//
// Deployment settings (backend URL and key, analytics key and host, Google client id) come from the
// build (CMake TOVRA_* cache variables); the rest are fixed product switches. User choices are not
// configuration: they live in the preferences store.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace tovra {

enum class Environment { dev, staging, prod };

const char* environmentName(Environment environment);

// The local development backend; builds that talk to it use their own deep-link scheme.
inline constexpr const char* kLocalDevelopmentBackendUrl = "http://127.0.0.1:54321";

struct IntegrationSettings {
  std::string apiUrl;
  std::string webUrl;  // the browser sign-in's host
  std::string appKey;  // the app registration (client id, application key); empty disables the sign-in
};

struct AppConfig {
  Environment environment = Environment::prod;
  std::string supabaseUrl;
  std::string supabaseAnonKey;
  bool syncSessions = false;
  bool syncHourlyAggregates = true;
  bool syncHourlyProjectAggregates = true;
  bool syncTasks = true;
  bool syncDailySummaries = true;
  std::string googleDesktopClientId;
  bool enableSqliteWorkbench = false;
  bool enableProjects = false;
  bool mcpServerEnabledByDefault = true;
  int mcpServerPort = 8590;
  std::string posthogApiKey;
  std::string posthogHost;
  // Base addresses of the backup destinations' APIs.
  std::string dropboxApiUrl;
  std::string dropboxContentUrl;
  std::string googleDriveApiUrl;
  std::string microsoftGraphUrl;
  // The integration sign-ins: app registrations (empty disables that sign-in) and the services' hosts.
  std::string googleIntegrationClientId;
  std::string googleIntegrationClientSecret;
  std::string googleAccountsUrl;
  std::string googleOAuthUrl;
  std::string googleApisUrl;
  std::string microsoftLoginUrl;
  std::string microsoftClientId;
  // The integrations' own hosts and app registrations, by provider id (a tracker on the user's own site
  // keeps that with its credentials).
  std::map<std::string, IntegrationSettings, std::less<>> integrations;

  // The settings of the integration `providerId`; empty ones for an id the build sets nothing for.
  const IntegrationSettings& integration(std::string_view providerId) const;

  // The configuration this build carries.
  static AppConfig builtIn();
  // Creates the process-wide configuration (once) and returns it.
  static const AppConfig& initialize();
  // The process-wide configuration, created on first use.
  static const AppConfig& instance();
  // Tests only: replace the process-wide configuration.
  static void replaceForTesting(const AppConfig& config);
};

const std::string& SUPABASE_URL();
const std::string& SUPABASE_ANON_KEY();
const std::string& POSTHOG_API_KEY();
const std::string& POSTHOG_HOST();
bool syncSessions();
bool syncHourlyAggregates();
bool syncHourlyProjectAggregates();
bool syncTasks();
bool syncDailySummaries();
// "iotovradev" against the local development backend, else "vodedov".
std::string DEEP_LINK_SCHEME();

}  // namespace tovra
