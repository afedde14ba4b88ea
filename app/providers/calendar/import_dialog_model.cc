#include "app/providers/calendar/import_dialog_model.h"

#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/log/error_text.h"
#include "app/services/integrations/integration_catalogue.h"
#include "app/services/integrations/task_import_exception.h"

namespace tovra {

const std::vector<ImportDialogSource>& importDialogSources() {
  static const std::vector<ImportDialogSource> kSources = [] {
    std::vector<ImportDialogSource> sources;
    for (const IntegrationRow& row : kIntegrations)
      if (row.importDialog)
        sources.push_back({std::string(row.providerId), "import_dialog_title_" + std::string(row.providerId)});
    return sources;
  }();
  return kSources;
}

std::string importCardRowKey(const std::string& providerId, const std::string& cardId) {
  return providerId + "-card-" + cardId;
}

std::string importButtonKey(const std::string& providerId) { return providerId + "-import-selected"; }

std::string importFailureText(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const TaskImportException& error) {
    return "Error: " + error.toString();
  } catch (...) {
  }
  return "Error: " + errorText(failure);
}

std::shared_ptr<ImportDialogModel> ImportDialogModel::create(std::string providerId, Actions actions) {
  return std::shared_ptr<ImportDialogModel>(new ImportDialogModel(std::move(providerId), std::move(actions)));
}

ImportDialogModel::ImportDialogModel(std::string providerId, Actions actions)
    : _providerId(std::move(providerId)), _actions(std::move(actions)) {}

void ImportDialogModel::_changed() {
  if (!_detached && onChanged) onChanged();
}

void ImportDialogModel::setCards(AsyncValue<Cards> cards) {
  _cards = std::move(cards);
  _changed();
}

void ImportDialogModel::setImportedIds(std::set<std::string> ids) {
  _importedIds = std::move(ids);
  _changed();
}

ImportDialogModel::Content ImportDialogModel::content() const {
  return _cards.when([](const Cards& cards) { return cards.empty() ? Content::empty : Content::cards; },
                     [](const std::exception_ptr&) { return Content::failed; }, [] { return Content::loading; });
}

std::string ImportDialogModel::errorText() const {
  if (_cards.hasError()) return importFailureText(_cards.error());
  return _importError.value_or("");
}

std::vector<ImportDialogModel::Row> ImportDialogModel::rows(const std::string& importedLabel) const {
  std::vector<Row> out;
  const Cards* cards = _cards.hasError() ? nullptr : _cards.valueOrNull();
  if (!cards) return out;
  for (const models::ExternalTaskCard& card : *cards) {
    const bool imported = _importedIds.contains(card.id);
    out.push_back(Row{.key = importCardRowKey(_providerId, card.id),
                      .cardId = card.id,
                      .title = card.title,
                      .subtitle = imported ? importedLabel : card.context.value_or(""),
                      .ticked = imported || _selected.contains(card.id),
                      .enabled = !imported});
  }
  return out;
}

void ImportDialogModel::setTicked(const std::string& cardId, bool ticked) {
  if (_importedIds.contains(cardId)) return;
  if (ticked)
    _selected.insert(cardId);
  else
    _selected.erase(cardId);
  _changed();
}

void ImportDialogModel::detach() {
  _detached = true;
  onChanged = nullptr;
  onClose = nullptr;
}

// The task starts when awaited, maybe after the dialog let go of the model: it holds the model itself.
Task<void> ImportDialogModel::importSelected() { return _importSelected(shared_from_this()); }

Task<void> ImportDialogModel::_importSelected(std::shared_ptr<ImportDialogModel> self) {
  if (!self->canImport()) co_return;
  self->_importing = true;
  self->_importError.reset();
  self->_changed();

  // The list as it is now; ticked ids whose cards have gone are skipped.
  const Cards cards = self->_cards.valueOrNull() ? *self->_cards.valueOrNull() : Cards{};
  std::exception_ptr failure;
  for (const models::ExternalTaskCard& card : cards) {
    if (!self->_selected.contains(card.id) || self->_importedIds.contains(card.id)) continue;
    Task<void> importing = self->_actions.importCard(card);
    failure = co_await captureFailure(std::move(importing));
    if (failure) break;
    self->_selected.erase(card.id);
  }
  if (self->_actions.refresh) self->_actions.refresh();
  if (failure) {
    self->_importError = importFailureText(failure);
    self->_importing = false;  // the cards not imported yet can be tried again
    self->_changed();
    co_return;
  }
  if (!self->_detached && self->onClose) self->onClose();
}

}  // namespace tovra
