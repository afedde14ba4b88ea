#include "app/services/settings/feedback_service.h"

#include <glib.h>

#include <utility>

#include "app/config/app_config.h"
#include "app/core/ids/uuid.h"
#include "app/core/time/date_time.h"
#include "app/platform/desktop/package_info.h"
#include "app/store/app_repository.h"

namespace tovra {
namespace {

bool isTrimmed(gunichar c) { return g_unichar_isspace(c) || c == 0xFEFF; }

std::optional<std::string> signedInUserId() {
  if (!AppRepository::hasBackendClient()) return std::nullopt;
  const std::optional<BackendUser> user = AppRepository::backendClient().auth().currentUser();
  if (!user) return std::nullopt;
  return user->id;
}

Task<FeedbackContext> readPlatformContext() { co_return FeedbackContext::platformContext(); }

Task<models::FeedbackEntry> upsertThrough(std::shared_ptr<AppRepository> repository, models::FeedbackEntry entry) {
  co_return co_await repository->upsert(std::move(entry));
}

}  // namespace

std::string trimWhiteSpace(const std::string& text) {
  if (!g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    // Not UTF-8: ASCII white space only.
    const std::size_t first = text.find_first_not_of(" \t\n\r\f\v");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\n\r\f\v") - first + 1);
  }
  const char* begin = text.data();
  const char* end = begin + text.size();
  while (begin < end && isTrimmed(g_utf8_get_char(begin))) begin = g_utf8_next_char(begin);
  while (end > begin) {
    const char* previous = g_utf8_prev_char(end);
    if (!isTrimmed(g_utf8_get_char(previous))) break;
    end = previous;
  }
  return std::string(begin, end);
}

FeedbackContext FeedbackContext::platformContext() {
  FeedbackContext context;
  context.appVersion = PackageInfo::current().version;
  context.platform = "linux";
  context.environment = environmentForBackendUrl(SUPABASE_URL());
  return context;
}

std::string FeedbackContext::environmentForBackendUrl(const std::string& url) {
  if (url.find("localhost") != std::string::npos) return "dev";
  // The local development backend listens on 127.0.0.1, which names no host.
  std::string host;
  if (GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_NONE, nullptr)) {
    if (const char* h = g_uri_get_host(uri)) host = h;
    g_uri_unref(uri);
  }
  const bool loopback = g_hostname_is_ip_address(host.c_str()) && (host.starts_with("127.") || host == "::1");
  return loopback ? "dev" : "prod";
}

FeedbackService::FeedbackService(Store store, UserIdSource userId, ContextSource context, UuidGenerator uuid)
    : _store(std::move(store)),
      _userId(userId ? std::move(userId) : UserIdSource(signedInUserId)),
      _context(context ? std::move(context) : ContextSource(readPlatformContext)),
      _uuid(uuid ? std::move(uuid) : UuidGenerator([] { return Uuid::v4(); })) {}

FeedbackService::Store FeedbackService::repositoryStore(std::shared_ptr<AppRepository> repository) {
  return [repository](models::FeedbackEntry entry) { return upsertThrough(repository, std::move(entry)); };
}

Task<models::FeedbackEntry> FeedbackService::submit(models::FeedbackCategory category, bool includeContext,
                                                    std::string message) {
  // Copies: the service may go away while this waits.
  Store store = _store;
  ContextSource context = _context;
  std::string trimmed = trimWhiteSpace(message);
  if (trimmed.empty()) throw ArgumentError("message", "Feedback message must not be empty");

  models::FeedbackEntry entry;
  entry.id = _uuid();
  entry.userId = _userId();
  entry.category = std::string(models::feedbackCategoryName(category));
  entry.message = std::move(trimmed);
  if (includeContext) {
    FeedbackContext c = co_await context();
    entry.appVersion = std::move(c.appVersion);
    entry.platform = std::move(c.platform);
    entry.environment = std::move(c.environment);
  }
  entry.createdAt = DateTime::now();
  co_return co_await store(std::move(entry));
}

}  // namespace tovra
