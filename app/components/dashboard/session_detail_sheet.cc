#include "app/components/dashboard/session_detail_sheet.h"

#include <cstdio>

#include <glibmm/main.h>
#include <glibmm/markup.h>
#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>
#include <gtkmm/menubutton.h>
#include <gtkmm/overlay.h>
#include <gtkmm/popover.h>
#include <gtkmm/spinner.h>

#include "app/components/app_toast.h"
#include "app/components/component_style.h"
#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/log/log_failure.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/data_providers.h"
#include "app/providers/session_rule_mapping.h"
#include "app/services/categories/colour_text.h"
#include "app/services/dashboard/compact_duration.h"
#include "app/services/dashboard/timeline_geometry.h"

namespace tovra {

namespace {

constexpr const char* kTag = "SessionDetailSheet";

constexpr const char* kCss = R"css(
#session-detail-scrim { background-color: rgba(0,0,0,0.5); }
#session-detail-sheet { padding: 28px; border-radius: 20px 20px 0 0; background-color: #ffffff; }
#session-detail-sheet.dark { background-color: #1e1e22; }
.sheet-handle { background-color: alpha(@tovra_text, 0.2); border-radius: 3px; min-height: 5px; min-width: 40px; }
#session-detail-title { font-size: 20px; font-weight: bold; }
#session-detail-window-title { color: @tovra_text_muted; }
.sheet-figure { border-radius: 12px; padding: 12px 14px; background-color: alpha(@tovra_text, 0.04); border: 1px solid alpha(@tovra_text, 0.06); }
.sheet-figure image { color: #7c4dff; }
.sheet-figure-label { color: @tovra_text_muted; font-size: 11px; }
.sheet-figure-value { font-weight: bold; font-size: 14px; }
.sheet-label { color: @tovra_text_muted; font-size: 12px; font-weight: bold; }
.sheet-category-box { border-radius: 10px; padding: 10px 14px; background-color: alpha(@tovra_text, 0.04); border: 1px solid alpha(@tovra_text, 0.08); }
.sheet-heading-amber { color: #ffab00; font-weight: bold; }
.sheet-heading-purple { color: #7c4dff; font-weight: bold; }
#session-detail-save { background-image: none; background-color: #651fff; color: #ffffff; font-weight: bold; border: none; border-radius: 10px; padding: 10px; }
#session-detail-save label { color: #ffffff; font-weight: bold; }
#session-detail-save:disabled { background-color: alpha(#651fff, 0.35); }
)css";

std::string dotMarkup(std::uint32_t argb, const std::string& name) {
  char colour[8];
  std::snprintf(colour, sizeof colour, "#%06x", argb & 0xFFFFFF);
  return std::string("<span foreground=\"") + colour + "\">●</span>  " + Glib::Markup::escape_text(name).raw();
}

Gtk::Box* figureCard(const char* icon, const std::string& label, const std::string& value, const char* name) {
  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 10);
  card->get_style_context()->add_class("sheet-figure");
  auto* image = Gtk::make_managed<Gtk::Image>();
  image->set_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* caption = Gtk::make_managed<Gtk::Label>(label);
  caption->set_xalign(0);
  caption->get_style_context()->add_class("sheet-figure-label");
  auto* text = Gtk::make_managed<Gtk::Label>(value);
  text->set_name(name);
  text->set_xalign(0);
  text->set_ellipsize(Pango::ELLIPSIZE_END);
  text->get_style_context()->add_class("sheet-figure-value");
  texts->pack_start(*caption, Gtk::PACK_SHRINK);
  texts->pack_start(*text, Gtk::PACK_SHRINK);
  card->pack_start(*image, Gtk::PACK_SHRINK);
  card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  return card;
}

}  // namespace

std::shared_ptr<SessionDetailSheet> SessionDetailSheet::open(Gtk::Overlay& overlay, ProviderContainer& container,
                                                             models::AppSession session, bool isDark) {
  std::shared_ptr<SessionDetailSheet> sheet(new SessionDetailSheet(overlay, container, std::move(session), isDark));
  sheet->_build();
  return sheet;
}

SessionDetailSheet::SessionDetailSheet(Gtk::Overlay& overlay, ProviderContainer& container, models::AppSession session,
                                       bool isDark)
    : _overlay(overlay), _container(container), _session(std::move(session)), _isDark(isDark) {}

SessionDetailSheet::~SessionDetailSheet() { close(); }

void SessionDetailSheet::close() {
  if (!_scrim) return;
  _subscriptions.clear();
  Gtk::EventBox* scrim = _scrim;
  _scrim = nullptr;
  _choice = nullptr;
  _saveButton = nullptr;
  _choiceSlot = nullptr;
  // Unless the window's end has destroyed it already.
  if (_scrimLiveness && _scrimLiveness->widget()) _disposal.destroySoon(*scrim);
  _scrimLiveness.reset();
}

void SessionDetailSheet::_build() {
  installComponentStyle("session-detail-sheet", kCss);
  const auto& texts = t().dashboard;
  _scrim = Gtk::make_managed<Gtk::EventBox>();
  _scrim->set_name("session-detail-scrim");
  _scrim->set_halign(Gtk::ALIGN_FILL);
  _scrim->set_valign(Gtk::ALIGN_FILL);
  std::weak_ptr<SessionDetailSheet> weak = weak_from_this();
  _scrim->signal_button_press_event().connect([weak](GdkEventButton*) {
    // Off the scrim's own handler: closing removes the scrim.
    Glib::signal_idle().connect_once([weak] {
      if (auto self = weak.lock()) self->close();
    });
    return true;
  });

  auto* sheetBox = Gtk::make_managed<Gtk::EventBox>();  // takes its own clicks, so they never reach the scrim
  sheetBox->set_valign(Gtk::ALIGN_END);
  sheetBox->set_halign(Gtk::ALIGN_CENTER);
  sheetBox->signal_button_press_event().connect([](GdkEventButton*) { return true; });
  auto* sheet = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 14);
  sheet->set_name("session-detail-sheet");
  sheet->set_size_request(560, -1);
  if (_isDark) sheet->get_style_context()->add_class("dark");
  sheetBox->add(*sheet);
  _scrim->add(*sheetBox);

  auto* handle = Gtk::make_managed<Gtk::Box>();
  handle->get_style_context()->add_class("sheet-handle");
  handle->set_halign(Gtk::ALIGN_CENTER);
  sheet->pack_start(*handle, Gtk::PACK_SHRINK);

  const std::optional<std::string> domain = sessionDomain(_session);
  auto* titleRow = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  auto* title = Gtk::make_managed<Gtk::Label>(domain ? *domain : _session.appName);
  title->set_name("session-detail-title");
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  auto* closeButton = Gtk::make_managed<Gtk::Button>();
  closeButton->set_name("session-detail-close");
  closeButton->set_image_from_icon_name("window-close-symbolic", Gtk::ICON_SIZE_BUTTON);
  closeButton->set_relief(Gtk::RELIEF_NONE);
  closeButton->signal_clicked().connect([weak] {
    Glib::signal_idle().connect_once([weak] {
      if (auto self = weak.lock()) self->close();
    });
  });
  titleRow->pack_start(*title, Gtk::PACK_EXPAND_WIDGET);
  titleRow->pack_end(*closeButton, Gtk::PACK_SHRINK);
  sheet->pack_start(*titleRow, Gtk::PACK_SHRINK);

  const std::string windowTitle = _session.windowTitle.value_or("");
  if (!domain && !windowTitle.empty()) {
    auto* subtitle = Gtk::make_managed<Gtk::Label>(windowTitle);
    subtitle->set_name("session-detail-window-title");
    subtitle->set_xalign(0);
    subtitle->set_line_wrap(true);
    subtitle->set_lines(2);
    subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
    sheet->pack_start(*subtitle, Gtk::PACK_SHRINK);
  }

  const DateFormat hm("h:mm a");
  const std::string range = hm.format(timeline::sessionStart(_session)) + " - " +
                            (_session.endTime ? hm.format(models::toNominalLocal(*_session.endTime)) : texts.active_now);
  auto* figures = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  figures->set_homogeneous(true);
  figures->pack_start(*figureCard("alarm-symbolic", texts.duration,
                                  formatCompactDuration(_session.durationSeconds.value_or(0)), "session-detail-duration"));
  figures->pack_start(*figureCard("document-open-recent-symbolic", texts.time_range, range, "session-detail-time-range"));
  sheet->pack_start(*figures, Gtk::PACK_SHRINK);

  auto* classification = Gtk::make_managed<Gtk::Label>(texts.classification);
  classification->set_xalign(0);
  classification->get_style_context()->add_class("sheet-label");
  sheet->pack_start(*classification, Gtk::PACK_SHRINK);
  auto* current = Gtk::make_managed<Gtk::Label>();
  current->set_name("session-detail-category");
  current->set_xalign(0);
  current->get_style_context()->add_class("sheet-category-box");
  if (_session.category) {
    current->set_markup(dotMarkup(parseColourText(_session.category->colorHex).value_or(kUnparsedColour), _session.category->displayName));
  } else {
    current->set_markup(dotMarkup(0xFF9E9E9E, texts.uncategorized));
  }
  sheet->pack_start(*current, Gtk::PACK_SHRINK);

  const bool uncategorised = isUncategorisedSession(_session);
  auto* heading = Gtk::make_managed<Gtk::Label>(uncategorised ? texts.uncategorized_activity : texts.reclassify_activity);
  heading->set_name("session-detail-action-heading");
  heading->set_xalign(0);
  heading->get_style_context()->add_class(uncategorised ? "sheet-heading-amber" : "sheet-heading-purple");
  sheet->pack_start(*heading, Gtk::PACK_SHRINK);

  _choiceSlot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  sheet->pack_start(*_choiceSlot, Gtk::PACK_SHRINK);

  _saveButton = Gtk::make_managed<Gtk::Button>(texts.save_apply_rule);
  _saveButton->set_name("session-detail-save");
  _saveButton->set_sensitive(false);
  _saveButton->signal_clicked().connect([weak] {
    if (auto self = weak.lock()) spawn(self->save(), kTag);
  });
  sheet->pack_start(*_saveButton, Gtk::PACK_SHRINK);

  _overlay.add_overlay(*_scrim);
  _scrimLiveness = std::make_unique<WidgetLiveness>(*_scrim);
  _scrim->show_all();
  _showCategories();
  _subscriptions.push_back(_container.listen(categoriesProvider, [weak](const auto&, const auto&) {
    if (auto self = weak.lock()) self->_showCategories();
  }));
}

void SessionDetailSheet::_showCategories() {
  if (!_choiceSlot) return;
  _disposal.destroyChildrenSoon(*_choiceSlot);
  _choice = nullptr;
  const auto categories = _container.read(categoriesProvider);
  if (categories.hasError() && !categories.hasValue()) {
    auto* error = Gtk::make_managed<Gtk::Label>(t().dashboard.error({.error = categories.errorMessage()}));
    error->set_xalign(0);
    _choiceSlot->pack_start(*error, Gtk::PACK_SHRINK);
  } else if (!categories.hasValue()) {
    auto* spinner = Gtk::make_managed<Gtk::Spinner>();
    spinner->start();
    spinner->set_halign(Gtk::ALIGN_CENTER);
    _choiceSlot->pack_start(*spinner, Gtk::PACK_SHRINK);
  } else {
    _choice = Gtk::make_managed<Gtk::MenuButton>();
    _choice->set_name("session-detail-category-choice");
    auto* label = Gtk::make_managed<Gtk::Label>();
    label->set_xalign(0);
    if (_selected) {
      label->set_markup(dotMarkup(parseColourText(_selected->colorHex).value_or(kUnparsedColour), _selected->displayName));
    } else {
      label->set_text(t().dashboard.select_category_hint);
    }
    _choice->add(*label);
    auto* popover = Gtk::make_managed<Gtk::Popover>(*_choice);
    auto* list = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    std::weak_ptr<SessionDetailSheet> weak = weak_from_this();
    for (const models::Category& category : categories.requireValue()) {
      auto* entry = Gtk::make_managed<Gtk::Button>();
      entry->set_relief(Gtk::RELIEF_NONE);
      entry->set_name("session-detail-category-" + (category.id ? std::to_string(*category.id) : category.displayName));
      auto* text = Gtk::make_managed<Gtk::Label>();
      text->set_markup(dotMarkup(parseColourText(category.colorHex).value_or(kUnparsedColour), category.displayName));
      text->set_xalign(0);
      entry->add(*text);
      entry->signal_clicked().connect([weak, category, popover] {
        popover->popdown();
        Glib::signal_idle().connect_once([weak, category] {
          if (auto self = weak.lock()) self->choose(category);
        });
      });
      list->pack_start(*entry, Gtk::PACK_SHRINK);
    }
    list->show_all();
    popover->add(*list);
    _choice->set_popover(*popover);
    _choiceSlot->pack_start(*_choice, Gtk::PACK_SHRINK);
  }
  _choiceSlot->show_all();
}

void SessionDetailSheet::choose(const models::Category& category) {
  _selected = category;
  if (_saveButton) _saveButton->set_sensitive(true);
  _showCategories();
}

Task<void> SessionDetailSheet::save() {
  return _saving.run([self = shared_from_this()] { return _save(self); });
}

Task<void> SessionDetailSheet::_save(std::shared_ptr<SessionDetailSheet> self) {
  if (!self->_selected) co_return;
  const models::Category category = *self->_selected;
  Captured<bool> outcome = co_await captureFailure(mapSessionToCategory(&self->_container, self->_session, category));
  if (outcome.failure) {
    logFailure(kTag, "Failed to save the rule", outcome.failure);
    co_return;
  }
  if (!*outcome.value || !self->isOpen()) co_return;
  Gtk::Overlay& overlay = self->_overlay;
  self->close();
  AppToast::success(overlay, t().dashboard.mapping_success({.appName = self->_session.appName,
                                                            .categoryName = category.displayName}));
}

}  // namespace tovra
