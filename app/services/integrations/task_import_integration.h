// TaskImportIntegration: an outside source of task cards with one connected credential.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/external_task_card.h"

namespace tovra {

class TaskImportIntegration {
 public:
  virtual ~TaskImportIntegration() = default;

  // `key` is the other half of a two-part credential (empty where unused); `siteUrl` for one source.
  virtual Task<bool> connect(std::string key, std::string token, std::optional<std::string> siteUrl) = 0;
  virtual Task<bool> isConnected() = 0;
  virtual Task<void> disconnect() = 0;
  virtual std::optional<std::string> connectedAccountName() const = 0;
  // Throws TaskImportException.
  virtual Task<std::vector<models::ExternalTaskCard>> fetchImportableCards() = 0;
};

}  // namespace tovra
