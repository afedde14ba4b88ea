// ImportDialogFeed: joins one import dialog to the app. Its model hears the source's importable cards
// and the ids already imported from the source's providers for as long as the feed lives, and imports
// through TaskService::importExternalCard, then raises the app-wide refresh counter. The dialog keeps
// the feed while it is open; an import still running when it closes ends with its refresh all the same.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/platform/state/provider_container.h"
#include "app/platform/state/provider_subscription.h"
#include "app/providers/calendar/import_dialog_model.h"

namespace tovra {

class ImportDialogFeed {
 public:
  // Null for a source without an import dialog. The container must outlive the feed's subscriptions
  // (they go quiet when it ends first).
  static std::shared_ptr<ImportDialogFeed> open(ProviderContainer& container, const std::string& providerId);

  const std::shared_ptr<ImportDialogModel>& model() const { return _model; }

 private:
  explicit ImportDialogFeed(std::shared_ptr<ImportDialogModel> model) : _model(std::move(model)) {}

  std::shared_ptr<ImportDialogModel> _model;
  std::vector<ProviderSubscription> _subscriptions;
};

}  // namespace tovra
