// ImportDialogModel: the state of one import dialog without its widgets — the source's cards and the
// ids already imported, the ticked ids, and the import of the ticked cards one after another. The GTK
// dialog renders it and forwards the user's ticks and presses.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app/core/async/task.h"
#include "app/models/external_task_card.h"
#include "app/platform/state/async_value.h"

namespace tovra {

// One of the ten sources with an import dialog, in the side panel's order.
struct ImportDialogSource {
  std::string providerId;  // the catalogue row's
  std::string titleKey;    // "import_dialog_title_<provider id>"
};
const std::vector<ImportDialogSource>& importDialogSources();

std::string importCardRowKey(const std::string& providerId, const std::string& cardId);  // "<id>-card-7"
std::string importButtonKey(const std::string& providerId);  // "<id>-import-selected"
// "Error: " and the failure's text (a TaskImportException in its printed form).
std::string importFailureText(const std::exception_ptr& failure);

class ImportDialogModel : public std::enable_shared_from_this<ImportDialogModel> {
 public:
  using Cards = std::vector<models::ExternalTaskCard>;

  struct Actions {
    // Makes a backlog task of the card (nothing when one is linked to it already).
    std::function<Task<void>(models::ExternalTaskCard)> importCard;
    // The app-wide refresh, so backlog lists and imported ids are read again.
    std::function<void()> refresh;
  };

  enum class Content { loading, failed, empty, cards };

  struct Row {
    std::string key;
    std::string cardId;
    std::string title;
    std::string subtitle;  // the imported label, else the context line (empty without one)
    bool ticked = false;
    bool enabled = true;  // an imported card cannot be unticked
  };

  static std::shared_ptr<ImportDialogModel> create(std::string providerId, Actions actions);

  // The watched values; each change tells onChanged.
  void setCards(AsyncValue<Cards> cards);
  void setImportedIds(std::set<std::string> ids);

  Content content() const;
  // The text shown instead of the list (loading failed) or beside it (an import failed); empty when none.
  std::string errorText() const;
  std::vector<Row> rows(const std::string& importedLabel) const;
  void setTicked(const std::string& cardId, bool ticked);
  bool canImport() const { return !_selected.empty() && !_importing; }

  // Imports the ticked cards still listed, in list order, then refreshes and closes. A failure stops the
  // run: it is shown, the button returns for the cards not imported yet, and the refresh still follows.
  Task<void> importSelected();
  // The dialog is gone: no more onChanged or onClose; an import under way still ends with its refresh.
  void detach();

  std::function<void()> onChanged;
  std::function<void()> onClose;

 private:
  ImportDialogModel(std::string providerId, Actions actions);
  void _changed();
  static Task<void> _importSelected(std::shared_ptr<ImportDialogModel> self);

  std::string _providerId;
  Actions _actions;
  AsyncValue<Cards> _cards = AsyncValue<Cards>::loading();
  std::set<std::string> _importedIds;
  std::set<std::string> _selected;
  bool _importing = false;
  std::optional<std::string> _importError;
  bool _detached = false;
};

}  // namespace tovra
