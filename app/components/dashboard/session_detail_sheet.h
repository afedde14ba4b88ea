// SessionDetailSheet: the sheet the timeline opens from the bottom of the window over a 50 % black
// scrim when a session is tapped: what the session was, its category, and a choice of category that
// "Save and Apply Rule" turns into a tracking rule (app/providers/session_rule_mapping.h).
//
// A tap on the scrim or the close button closes it. A save keeps running after the sheet is closed;
// its toast is then not shown. A failed save leaves the sheet open with the choice kept.
//
// Widget names: "session-detail-scrim", "session-detail-sheet", "session-detail-title",
// "session-detail-window-title", "session-detail-duration", "session-detail-time-range",
// "session-detail-category", "session-detail-action-heading", "session-detail-category-choice",
// "session-detail-category-<id>" (the entries), "session-detail-save", "session-detail-close".
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "app/components/widget_disposal.h"
#include "app/components/widget_liveness.h"
#include "app/core/async/single_flight.h"
#include "app/core/async/task.h"
#include "app/models/app_session.h"
#include "app/models/category.h"
#include "app/platform/state/provider_container.h"

namespace Gtk {
class Box;
class Button;
class EventBox;
class Label;
class MenuButton;
class Overlay;
}  // namespace Gtk

namespace tovra {

class SessionDetailSheet : public std::enable_shared_from_this<SessionDetailSheet> {
 public:
  // Shows the sheet over `overlay`. The container and the overlay must outlive the open sheet.
  static std::shared_ptr<SessionDetailSheet> open(Gtk::Overlay& overlay, ProviderContainer& container,
                                                  models::AppSession session, bool isDark);
  ~SessionDetailSheet();

  bool isOpen() const { return _scrim != nullptr; }
  void close();
  void choose(const models::Category& category);
  // What the save button does; a save asked for while one runs joins it. Completes when the save has ended.
  Task<void> save();

 private:
  SessionDetailSheet(Gtk::Overlay& overlay, ProviderContainer& container, models::AppSession session, bool isDark);
  void _build();
  void _showCategories();
  static Task<void> _save(std::shared_ptr<SessionDetailSheet> self);

  Gtk::Overlay& _overlay;
  ProviderContainer& _container;
  models::AppSession _session;
  bool _isDark;
  std::optional<models::Category> _selected;
  Gtk::EventBox* _scrim = nullptr;
  std::unique_ptr<WidgetLiveness> _scrimLiveness;
  Gtk::Box* _choiceSlot = nullptr;
  Gtk::MenuButton* _choice = nullptr;
  Gtk::Button* _saveButton = nullptr;
  std::vector<ProviderSubscription> _subscriptions;
  SingleFlight<void> _saving;
  WidgetDisposal _disposal;  // the sheet closes from its own buttons
};

}  // namespace tovra
