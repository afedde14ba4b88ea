// FeedbackService: stores what the user writes in the feedback panel as a FeedbackEntry through the
// repository, which keeps it locally and uploads it when it can (feedback works offline).
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/core/async/task.h"
#include "app/models/feedback_entry.h"

namespace tovra {

class AppRepository;

// The app around a message, sent only when the user agrees.
struct FeedbackContext {
  std::string appVersion;
  std::string platform;     // "linux"
  std::string environment;  // "dev" against a backend on this machine, else "prod"

  // The version of this build, "linux", and the environment of the configured backend address.
  static FeedbackContext platformContext();
  // "dev" when the address mentions localhost or its host is a loopback address, else "prod".
  static std::string environmentForBackendUrl(const std::string& url);
};

// A caller's mistake in an argument: `name()` names the argument.
class ArgumentError : public std::invalid_argument {
 public:
  ArgumentError(std::string name, const std::string& message) : std::invalid_argument(message), _name(std::move(name)) {}
  const std::string& name() const noexcept { return _name; }

 private:
  std::string _name;
};

class FeedbackService {
 public:
  // Stores the entry and gives it back as stored.
  using Store = std::function<Task<models::FeedbackEntry>(models::FeedbackEntry)>;
  using UserIdSource = std::function<std::optional<std::string>()>;
  using ContextSource = std::function<Task<FeedbackContext>()>;
  using UuidGenerator = std::function<std::string()>;

  // Defaults: the signed-in user of the configured backend client (none when signed out or before the
  // repository is configured), FeedbackContext::platformContext(), random version-4 UUIDs.
  explicit FeedbackService(Store store, UserIdSource userId = nullptr, ContextSource context = nullptr,
                           UuidGenerator uuid = nullptr);
  // Writes through the repository's upsert.
  static Store repositoryStore(std::shared_ptr<AppRepository> repository);

  // Trims the message (throws ArgumentError on "message" when nothing is left), adds the context when
  // asked, and stores the entry. Failures of the store reach the caller.
  Task<models::FeedbackEntry> submit(models::FeedbackCategory category, bool includeContext, std::string message);

 private:
  Store _store;
  UserIdSource _userId;
  ContextSource _context;
  UuidGenerator _uuid;
};

// `text` without white space (Unicode included) at either end.
std::string trimWhiteSpace(const std::string& text);

}  // namespace tovra
