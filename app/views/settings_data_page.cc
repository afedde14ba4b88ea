// The data and storage settings page: the storage mode, the backup destinations (only in the mode
// offline with backups) and the clearing of the local database. While the choice is unknown (lost with
// the preferences file) no mode is selected and a line says that nothing is uploaded until one is.
#include <memory>
#include <optional>

#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/dialog.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/spinner.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/component_style.h"
#include "app/components/dialog_parent.h"
#include "app/components/selection_card.h"
#include "app/components/settings/settings_card.h"
#include "app/components/settings/settings_dialogs.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/app_logger.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/backup_providers.h"
#include "app/providers/local_data_reset.h"
#include "app/providers/service_providers.h"
#include "app/providers/settings_operations.h"
#include "app/services/settings/backup_actions.h"
#include "app/services/settings/data_preferences_notifier.h"
#include "app/views/settings_page.h"
#include "app/views/settings_pages.h"

namespace tovra {

namespace {

constexpr const char* kTag = "DataSettings";

constexpr const char* kCss = R"css(
.backup-card-title { font-weight: bold; color: @tovra_text; }
.backup-muted { color: @tovra_text_muted; font-size: 0.9em; }
button.backup-disconnect image { color: @tovra_error; }
button.danger-filled { background-image: none; background-color: @tovra_error; color: white; }
button.danger-filled label { color: white; }
)css";

Gtk::Label* muted(const std::string& text) {
  auto* label = Gtk::make_managed<Gtk::Label>(text);
  label->set_xalign(0);
  label->set_line_wrap(true);
  label->get_style_context()->add_class("backup-muted");
  return label;
}

// Shows `request` over the page when it is still there.
void toastOver(const WidgetLiveness& page, const std::optional<ToastRequest>& request) {
  if (!request || !page.mounted()) return;
  AppToast::present(*page.widget(), *request);
}

// What a dialog that cannot open any more answers.
Task<bool> answerNo() { co_return false; }
Task<std::optional<std::string>> answerNothing() { co_return std::nullopt; }

Task<void> chooseStorage(ProviderContainer* graph, WidgetLiveness page, DataStoragePreference chosen) {
  auto confirm = [page]() -> Task<bool> {
    if (!page.mounted()) return answerNo();
    const auto& texts = t().preferences;
    return askConfirmation(*page.widget(), texts.dialog_cloud_switch_title, texts.dialog_cloud_switch_content,
                           texts.dialog_cloud_switch_cancel, texts.dialog_cloud_switch_confirm);
  };
  co_await selectStorage(*graph, chosen, confirm);
}

Task<void> connectRow(std::shared_ptr<BackupController> controller, WidgetLiveness page, BackupDestinationRow row) {
  auto ask = [page, name = std::string(row.name)]() -> Task<std::optional<std::string>> {
    if (!page.mounted()) return answerNothing();
    return askBackupToken(*page.widget(), name);
  };
  std::optional<ToastRequest> failure = co_await connectBackupDestination(controller, row, ask);
  toastOver(page, failure);
}

Task<void> backupRow(std::shared_ptr<BackupController> controller, WidgetLiveness page, BackupDestinationRow row) {
  ToastRequest done = co_await runBackupNow(controller, row);
  toastOver(page, done);
}

Task<void> restoreRow(std::shared_ptr<BackupController> controller, WidgetLiveness page, BackupDestinationRow row) {
  ToastRequest done = co_await runRestoreLatest(controller, row);
  toastOver(page, done);
}

// The clearing's confirmation. It stays open while the clearing runs, with its confirm button off; the
// switch to the new repository happens even when it is closed meanwhile (LocalDataReset).
struct ResetDialog : std::enable_shared_from_this<ResetDialog> {
  std::unique_ptr<Gtk::Dialog> dialog;
  Gtk::Button* confirm = nullptr;
  std::shared_ptr<ResetDialog> self;

  void close() {
    if (!dialog) return;
    dialog->hide();
    Glib::signal_idle().connect_once(
        [keep = std::exchange(self, nullptr), d = std::shared_ptr<Gtk::Dialog>(std::move(dialog))] {});
  }
};

Task<void> runReset(std::shared_ptr<ResetDialog> state, std::shared_ptr<LocalDataReset> reset, WidgetLiveness page) {
  std::exception_ptr failure = co_await captureFailure(reset->clear());
  if (!state->dialog) co_return;  // closed meanwhile: only the toast needed it
  state->close();
  if (!failure) {
    toastOver(page, successToast(t().settings.reset_success));
    co_return;
  }
  std::string text;
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    text = e.what();
  } catch (...) {
  }
  AppLogger::warning(kTag, "Clearing the local data failed", text);
  toastOver(page, errorToast(t().settings.reset_failed({.error = text})));
}

// Only under cloud sync is there a copy beyond this device to promise.
void openResetDialog(Gtk::Widget& page, std::shared_ptr<LocalDataReset> reset, bool cloudCopy) {
  const auto& texts = t().settings;
  auto state = std::make_shared<ResetDialog>();
  state->self = state;
  state->dialog = std::make_unique<Gtk::Dialog>();
  Gtk::Dialog& dialog = *state->dialog;
  dialog.set_name("settings-reset-dialog");
  dialog.set_title(texts.dialog_reset_title);
  dialog.set_modal(true);
  dialog.set_resizable(false);
  setDialogParent(dialog, page);
  auto* content = dialog.get_content_area();
  content->set_spacing(12);
  content->set_border_width(24);
  auto* heading = Gtk::make_managed<Gtk::Label>();
  heading->set_markup("<big><b>" + Glib::Markup::escape_text(texts.dialog_reset_title) + "</b></big>");
  heading->set_xalign(0);
  content->pack_start(*heading, Gtk::PACK_SHRINK);
  auto* body = Gtk::make_managed<Gtk::Label>(cloudCopy ? texts.dialog_reset_content : texts.dialog_reset_content_offline);
  body->set_name("settings-reset-content");
  body->set_xalign(0);
  body->set_line_wrap(true);
  body->set_max_width_chars(52);
  content->pack_start(*body, Gtk::PACK_SHRINK);

  auto* cancel = dialog.add_button(texts.dialog_reset_cancel, Gtk::RESPONSE_CANCEL);
  cancel->set_name("settings-reset-cancel");
  cancel->get_style_context()->add_class("text");
  state->confirm = Gtk::make_managed<Gtk::Button>(texts.dialog_reset_confirm);
  state->confirm->set_name("settings-reset-confirm");
  state->confirm->get_style_context()->add_class("filled");
  state->confirm->get_style_context()->add_class("danger-filled");
  dialog.add_action_widget(*state->confirm, Gtk::RESPONSE_NONE);

  std::weak_ptr<ResetDialog> weak = state;
  WidgetLiveness liveness(page);
  state->confirm->signal_clicked().connect([weak, reset, liveness] {
    auto s = weak.lock();
    if (!s || !s->dialog) return;
    s->confirm->set_sensitive(false);  // one clearing per dialog; others join it (LocalDataReset)
    spawn(runReset(s, reset, liveness), kTag);
  });
  dialog.signal_response().connect([weak](int response) {
    if (response == Gtk::RESPONSE_NONE) return;
    if (auto s = weak.lock()) s->close();
  });
  dialog.show_all();
}

class DataSettings final : public SettingsPage {
 public:
  explicit DataSettings(ProviderContainer& graph) : SettingsPage(graph) {
    installComponentStyle("data-settings", kCss);
    set_name("settings-page-data");
    watch(dataPreferencesProvider);
    watch(backupControllerProvider);
    rebuildNow();
  }

 private:
  Gtk::Widget* _storageOption(DataStoragePreference value, std::optional<DataStoragePreference> current,
                              const char* name, const char* icon, const std::string& title,
                              const std::string& description) {
    auto* option = Gtk::make_managed<SelectionCard>(icon, title, description, true);
    option->set_name(name);
    option->setSelected(value == current);
    option->get_accessible()->set_name(title);
    ProviderContainer* graph = &_graph;
    WidgetLiveness page(*this);
    option->signal_clicked().connect([graph, page, value] {
      Glib::signal_idle().connect_once([graph, page, value] {
        if (page.mounted()) spawn(chooseStorage(graph, page, value), kTag);
      });
    });
    return option;
  }

  Gtk::Widget* _iconButton(const std::string& name, const char* icon, const std::string& tooltip,
                           std::function<void()> onPress) {
    auto* button = Gtk::make_managed<Gtk::Button>();
    button->set_name(name);
    button->set_relief(Gtk::RELIEF_NONE);
    button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
    button->set_tooltip_text(tooltip);
    button->get_accessible()->set_name(tooltip);
    button->signal_clicked().connect([onPress = std::move(onPress)] { Glib::signal_idle().connect_once(onPress); });
    return button;
  }

  Gtk::Widget* _destinationRow(const BackupDestinationRow& row, const BackupDestinationState& state) {
    const auto& texts = t().preferences;
    auto* line = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 14);
    line->set_name(std::string("backup-row-") + row.providerId);
    line->get_style_context()->add_class("settings-tile");
    auto* icon = Gtk::make_managed<Gtk::Image>();
    icon->set_from_icon_name(row.iconName, Gtk::ICON_SIZE_LARGE_TOOLBAR);
    icon->set_pixel_size(22);
    line->pack_start(*icon, Gtk::PACK_SHRINK);

    auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
    auto* name = Gtk::make_managed<Gtk::Label>(row.name);
    name->set_xalign(0);
    name->get_style_context()->add_class("settings-tile-title");
    column->pack_start(*name, Gtk::PACK_SHRINK);
    column->pack_start(*muted(state.connected ? state.accountName.value_or(texts.backup_connected)
                                              : texts.backup_not_connected),
                       Gtk::PACK_SHRINK);
    if (state.connected && state.lastBackupAt)
      column->pack_start(*muted(lastBackupText(*state.lastBackupAt, LocaleSettings::instance().currentLocale())),
                         Gtk::PACK_SHRINK);
    line->pack_start(*column, Gtk::PACK_EXPAND_WIDGET);

    auto controller = _graph.read(backupControllerProvider.notifier()).shared_from_this();
    WidgetLiveness page(*this);
    const std::string id = row.providerId;
    if (state.busy) {
      auto* spinner = Gtk::make_managed<Gtk::Spinner>();
      spinner->set_name("backup-busy-" + id);
      spinner->start();
      line->pack_end(*spinner, Gtk::PACK_SHRINK);
    } else if (state.connected) {
      auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 2);
      buttons->set_valign(Gtk::ALIGN_CENTER);
      buttons->pack_start(*_iconButton("backup-now-" + id, "document-save-symbolic", texts.backup_now,
                                       [controller, page, row] { spawn(backupRow(controller, page, row), kTag); }),
                          Gtk::PACK_SHRINK);
      buttons->pack_start(*_iconButton("backup-restore-" + id, "document-revert-symbolic", texts.backup_restore_latest,
                                       [controller, page, row] { spawn(restoreRow(controller, page, row), kTag); }),
                          Gtk::PACK_SHRINK);
      auto* disconnect = _iconButton("backup-disconnect-" + id, "network-offline-symbolic", texts.backup_disconnect,
                                     [controller, id] { spawn(controller->disconnect(id), kTag); });
      disconnect->get_style_context()->add_class("backup-disconnect");
      buttons->pack_start(*disconnect, Gtk::PACK_SHRINK);
      line->pack_end(*buttons, Gtk::PACK_SHRINK);
    } else {
      auto* connect = Gtk::make_managed<Gtk::Button>(texts.backup_connect);
      connect->set_name("backup-connect-" + id);
      connect->get_style_context()->add_class("text");
      connect->set_valign(Gtk::ALIGN_CENTER);
      connect->signal_clicked().connect([controller, page, row] {
        Glib::signal_idle().connect_once([controller, page, row] { spawn(connectRow(controller, page, row), kTag); });
      });
      line->pack_end(*connect, Gtk::PACK_SHRINK);
    }
    return line;
  }

  void build() override {
    const auto& texts = t().preferences;
    const DataPreferencesState preferences = _graph.read(dataPreferencesProvider);
    // An unknown choice reads as cloud sync: it must show as no choice at all.
    const std::optional<DataStoragePreference> current =
        preferences.known ? std::optional(preferences.storagePreference) : std::nullopt;

    auto* options = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 10);
    options->set_border_width(14);
    if (!current) {
      auto* unknown = muted(texts.storage_choice_unknown);
      unknown->set_name("storage-choice-unknown");
      options->pack_start(*unknown, Gtk::PACK_SHRINK);
    }
    options->pack_start(*_storageOption(DataStoragePreference::offlineOnly, current, "storage-option-offline",
                                        "computer-symbolic", texts.storage_offline_title, texts.storage_offline_desc),
                        Gtk::PACK_SHRINK);
    options->pack_start(*_storageOption(DataStoragePreference::offlineWithBackup, current, "storage-option-backup",
                                        "document-save-symbolic", texts.storage_backup_title, texts.storage_backup_desc),
                        Gtk::PACK_SHRINK);
    options->pack_start(*_storageOption(DataStoragePreference::cloudSync, current, "storage-option-cloud",
                                        "emblem-synchronizing-symbolic", texts.storage_cloud_title,
                                        texts.storage_cloud_desc),
                        Gtk::PACK_SHRINK);
    pack_start(*card(*options), Gtk::PACK_SHRINK);

    if (current == DataStoragePreference::offlineWithBackup) {
      const BackupState backups = _graph.read(backupControllerProvider);
      std::vector<Gtk::Widget*> rows;
      auto* intro = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 3);
      intro->get_style_context()->add_class("settings-tile");
      auto* title = Gtk::make_managed<Gtk::Label>(texts.backup_section_title);
      title->set_xalign(0);
      title->get_style_context()->add_class("settings-tile-title");
      intro->pack_start(*title, Gtk::PACK_SHRINK);
      intro->pack_start(*muted(texts.backup_section_subtitle), Gtk::PACK_SHRINK);
      rows.push_back(intro);
      for (const BackupDestinationRow& row : backupDestinationRows())
        rows.push_back(_destinationRow(row, backups.of(row.providerId)));
      auto* backupCard = cardOf(rows);
      backupCard->set_name("backup-destinations-card");
      pack_start(*backupCard, Gtk::PACK_SHRINK);
    }

    pack_start(*Gtk::make_managed<SettingsSectionHeader>(t().settings.section_maintenance, isDark()), Gtk::PACK_SHRINK);
    ProviderContainer* graph = &_graph;
    const bool cloudCopy = current == DataStoragePreference::cloudSync;  // none while unknown
    pack_start(*cardOf({settingsTile(t().settings.clear_cache,
                                     {.name = "settings-clear-cache",
                                      .subtitle = cloudCopy ? t().settings.clear_cache_subtitle
                                                            : t().settings.clear_cache_subtitle_offline,
                                      .trailingIcon = "edit-clear-all-symbolic",
                                      .onTap =
                                          [this, graph, alive = alive(), cloudCopy] {
                                            if (*alive) openResetDialog(*this, graph->read(localDataResetProvider), cloudCopy);
                                          },
                                      .danger = true})}),
               Gtk::PACK_SHRINK);
  }
};

}  // namespace

Gtk::Widget* makeDataSettings(ProviderContainer& graph) { return Gtk::make_managed<DataSettings>(graph); }

}  // namespace tovra
