// ExternalTaskCard: an item of an outside task source offered for import. Never stored; importing it
// makes a backlog task linked to it (TaskService::importExternalCard).
#pragma once

#include <optional>
#include <string>

namespace tovra::models {

struct ExternalTaskCard {
  std::string id;        // the item id as a linked task keeps it in externalEventId
  std::string provider;  // the source's provider id, as in externalProvider
  std::string title;
  std::optional<std::string> description;
  std::optional<std::string> context;  // a short line about where the item lives

  friend bool operator==(const ExternalTaskCard&, const ExternalTaskCard&) = default;
};

}  // namespace tovra::models
