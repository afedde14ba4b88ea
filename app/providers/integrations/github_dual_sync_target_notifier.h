// The chosen two-way sync target of GitHub: a repository, "owner/name". The initial state is the stored
// choice; nothing offers a way to clear it. Choosing a repository stores it; no pull and no refresh
// follow.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/core/async/task.h"
#include "app/platform/state/notifier.h"

namespace tovra {

class GithubDualSyncTargetNotifier final : public Notifier<std::optional<std::string>>,
                                           public std::enable_shared_from_this<GithubDualSyncTargetNotifier> {
 public:
  // `storedRepo`: "github_dual_sync_repo".
  GithubDualSyncTargetNotifier(std::function<Task<void>(std::string fullName)> setDualSyncRepo,
                               std::optional<std::string> storedRepo)
      : Notifier(std::move(storedRepo)), _setDualSyncRepo(std::move(setDualSyncRepo)) {}

  Task<void> select(std::string fullName);

 private:
  std::function<Task<void>(std::string)> _setDualSyncRepo;
};

}  // namespace tovra
