#include "app/services/auth/supabase_service.h"

#include <gio/gio.h>

#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "app/core/async/capture_failure.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/core/time/date_time.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

using Json = nlohmann::ordered_json;
constexpr const char* kTag = SupabaseService::kTag;

Task<bool> openInDefaultBrowser(std::string url) {
  GError* error = nullptr;
  const gboolean opened = g_app_info_launch_default_for_uri(url.c_str(), nullptr, &error);
  if (error) {
    AppLogger::warning(kTag, "Could not open the browser", error->message);
    g_error_free(error);
  }
  co_return opened != FALSE;
}

Task<void> platformGoogleSignInUnavailable() {
  throw std::runtime_error("Google Sign-In is not available on this platform");
  co_return;
}

Task<void> nativeGoogleSignIn(SupabaseService::GoogleSignIn seams) {
  if (seams.nativeSignIn)
    co_await seams.nativeSignIn();
  else
    co_await platformGoogleSignInUnavailable();
}

}  // namespace

SupabaseService::SupabaseService(GoogleSignInSeams googleSignIn)
    : _client(&AppRepository::backendClient()), _googleSignIn(std::move(googleSignIn)) {}

Task<void> SupabaseService::upsertUserPreferences(Json fields) {
  const std::optional<BackendUser> user = currentUser();
  if (!user) co_return;
  Json row = Json::object();
  row["user_id"] = user->id;
  if (fields.is_object())
    for (const auto& [key, value] : fields.items()) row[key] = value;
  row["updated_at"] = DateTime::now().toUtc().toIso8601String();
  TableQuery::UpsertOptions options;
  options.onConflict = "user_id";
  options.returnRepresentation = false;
  TableQuery table = _client->from("user_preferences");
  co_await table.upsert(std::move(row), std::move(options));
}

Task<std::optional<Json>> SupabaseService::readUserPreference(std::string column) {
  const std::optional<BackendUser> user = currentUser();
  if (!user) co_return std::nullopt;
  TableQuery table = _client->from("user_preferences");
  table.select(column).eq("user_id", user->id).limit(1);
  const Json rows = co_await table.execute();
  if (!rows.is_array() || rows.empty() || !rows[0].is_object()) co_return std::nullopt;
  auto found = rows[0].find(column);
  if (found == rows[0].end() || found->is_null()) co_return std::nullopt;
  co_return *found;
}

Task<void> SupabaseService::signInWithGoogle() {
  const GoogleSignIn seams = _googleSignIn ? *_googleSignIn : GoogleSignIn{};
  const std::exception_ptr failure = co_await captureFailure(nativeGoogleSignIn(seams));
  if (!failure) co_return;
  const std::string text = errorText(failure);
  AppLogger::warning(kTag, "Native Google Sign-In failed", text);
  // The platform sign-in tells a cancelled attempt only by its text.
  std::string lower = text;
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower.find("cancel") != std::string::npos) co_return;

  AppLogger::debug(kTag, "Falling back to OAuth Google Sign-In via browser...");
  if (!seams.browserSignIn) throw std::logic_error("Browser sign-in is not set up");
  UrlOpener opener = seams.openUrl ? seams.openUrl : UrlOpener(openInDefaultBrowser);
  co_await seams.browserSignIn(_client->auth(), std::move(opener));
}

}  // namespace tovra
