// tovra-screen-preview: shows one part of the app in a window, in one look.
//
//   tovra-screen-preview --screen gallery --look macos --mode dark [--toast error] [--size 1280x800]
//
// Screens: "gallery" (the rail, cards, buttons, a text field, two side panels and a toast), "tour" (the
// guided-tour overlay on the rail's tracking indicator), "accessibility-dialog", "import-dialog" (GitHub's,
// with cards, one of them imported and one ticked), "import-dialog-empty", "import-dialog-error",
// "github-device-code-dialog", "trello-sync-target-dialog" (the integrations' sign-in dialogs over sample data).
// Looks: linux, windows, macos (system is linux). Modes: light, dark. The window is titled "Tovra preview".
#include <gtk/gtk.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include <gtkmm/box.h>
#include <gtkmm/button.h>
#include <gtkmm/entry.h>
#include <gtkmm/label.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/calendar/import_dialog.h"
#include "app/components/coach_mark_overlay.h"
#include "app/components/dashboard/accessibility_permission.h"
#include "app/components/dashboard/sidebar_activity_rail.h"
#include "app/components/gtkmm_init.h"
#include "app/components/resizable_sidebar.h"
#include "app/components/theme_style.h"
#include "app/components/toast_host.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/platform/state/provider_container.h"
#include "app/providers/calendar/import_dialog_model.h"
#include "app/services/integrations/task_import_exception.h"
#include "app/views/integrations/github_device_code_dialog.h"
#include "app/views/integrations/sync_target_dialog.h"
#include "app/views/integrations/trello_sync_target_content.h"

namespace {

using namespace tovra;

struct Options {
  std::string screen = "gallery";
  std::string look = "linux";
  std::string mode = "light";
  std::string toast = "info";
  int width = 1280;
  int height = 800;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (arg == "--screen") o.screen = value();
    else if (arg == "--look") o.look = value();
    else if (arg == "--mode") o.mode = value();
    else if (arg == "--toast") o.toast = value();
    else if (arg == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2) return false;
    } else return false;
  }
  return true;
}

Gtk::Label* text(const std::string& s, const char* cssClass = nullptr) {
  auto* l = Gtk::make_managed<Gtk::Label>(s);
  l->set_xalign(0);
  l->set_line_wrap(true);
  if (cssClass) l->get_style_context()->add_class(cssClass);
  return l;
}

Gtk::Widget* card(const std::string& title, const std::string& body) {
  auto* box = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 8);
  box->get_style_context()->add_class("card");
  box->property_margin() = 0;
  auto* t = text("");
  t->set_markup("<b>" + title + "</b>");
  t->set_margin_top(14);
  box->pack_start(*t, Gtk::PACK_SHRINK);
  auto* b = text(body);
  b->set_opacity(0.7);
  b->set_margin_bottom(14);
  for (Gtk::Widget* w : {static_cast<Gtk::Widget*>(t), static_cast<Gtk::Widget*>(b)}) {
    w->set_margin_start(16);
    w->set_margin_end(16);
  }
  box->pack_start(*b, Gtk::PACK_SHRINK);
  return box;
}

Gtk::Button* button(const std::string& label, const char* kind) {
  auto* b = Gtk::make_managed<Gtk::Button>(label);
  b->get_style_context()->add_class(kind);
  return b;
}

SidebarActivityRailModel railModel(bool dark, bool macos) {
  const auto& s = t().sidebar;
  SidebarActivityRailModel m;
  m.topItems = {{0, "view-grid-symbolic", s.dashboard},
                {1, "x-office-spreadsheet-symbolic", s.reports},
                {4, "x-office-calendar-symbolic", s.calendar},
                {2, "view-app-grid-symbolic", s.categories},
                {5, "application-x-addon-symbolic", s.integrations}};
  m.bottomItems = {{3, "emblem-system-symbolic", s.settings}};
  m.highlightedIndex = 0;
  m.trackingOn = true;
  m.trackingActiveText = s.tracking_active;
  m.trackingPausedText = s.tracking_paused;
  m.initials = "AD";
  m.userLabel = "ada@example.com";
  m.topInset = macos ? 38 : 24;
  m.isDark = dark;
  return m;
}

struct Preview {
  Gtk::Window window;
  ToastHost* host = nullptr;
  SidebarActivityRail* rail = nullptr;
  Gtk::Widget* timeline = nullptr;
  ResizableSidebar* left = nullptr;
  ResizableSidebar* right = nullptr;
};

void buildGallery(Preview& p, const ThemeStyle& style) {
  const bool dark = style.theme().isDark();
  p.host = Gtk::make_managed<ToastHost>();
  auto* row = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  row->get_style_context()->add_class("tovra-root");
  p.rail = Gtk::make_managed<SidebarActivityRail>(
      railModel(dark, style.theme().look == DesktopThemePlatform::macos), [](int) {}, [] {});
  row->pack_start(*p.rail, Gtk::PACK_SHRINK);

  auto* leftContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  leftContent->set_border_width(16);
  leftContent->pack_start(*card("Backlog", "Three tasks waiting to be scheduled."), Gtk::PACK_SHRINK);
  p.left = Gtk::make_managed<ResizableSidebar>(
      260, 220, 480, [&p](double w) { p.left->setWidth(w); }, *leftContent, ResizeHandleEdge::trailing,
      "calendar-left-resize-handle");
  row->pack_start(*p.left, Gtk::PACK_SHRINK);

  auto* main = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 16);
  main->set_border_width(24);
  auto* heading = text("");
  heading->set_markup("<span size='x-large' weight='bold'>" + t().dashboard.title + "</span>");
  main->pack_start(*heading, Gtk::PACK_SHRINK);
  main->pack_start(*text(t().dashboard.subtitle), Gtk::PACK_SHRINK);
  auto* timeline = card("Timeline", "09:00 Deep work · 10:30 Meetings · 12:00 Lunch · 13:00 Code review");
  p.timeline = timeline;
  main->pack_start(*timeline, Gtk::PACK_SHRINK);
  auto* cards = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 16);
  cards->set_homogeneous(true);
  cards->pack_start(*card(t().dashboard.focus_score, "82 — above your baseline"), Gtk::PACK_EXPAND_WIDGET);
  cards->pack_start(*card(t().dashboard.top_apps, "Editor 3 h 12 min\nBrowser 1 h 40 min"), Gtk::PACK_EXPAND_WIDGET);
  main->pack_start(*cards, Gtk::PACK_SHRINK);
  auto* entry = Gtk::make_managed<Gtk::Entry>();
  entry->set_placeholder_text("Search sessions");
  main->pack_start(*entry, Gtk::PACK_SHRINK);
  auto* buttons = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  buttons->pack_start(*button("Save", "filled"), Gtk::PACK_SHRINK);
  buttons->pack_start(*button("Export", "outlined"), Gtk::PACK_SHRINK);
  buttons->pack_start(*button("Cancel", "text"), Gtk::PACK_SHRINK);
  main->pack_start(*buttons, Gtk::PACK_SHRINK);
  row->pack_start(*main, Gtk::PACK_EXPAND_WIDGET);

  auto* rightContent = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 12);
  rightContent->set_border_width(16);
  rightContent->pack_start(*card("Today", "Planned 5 h · Tracked 3 h 20 min"), Gtk::PACK_SHRINK);
  p.right = Gtk::make_managed<ResizableSidebar>(
      240, 240, 480, [&p](double w) { p.right->setWidth(w); }, *rightContent, ResizeHandleEdge::leading,
      "calendar-right-resize-handle");
  row->pack_start(*p.right, Gtk::PACK_SHRINK);

  p.host->add(*row);
  p.window.add(*p.host);
}

Task<void> importNothing(models::ExternalTaskCard) { co_return; }

// GitHub's import dialog over the gallery, fed with stand-in cards.
void showImportDialog(Preview& p, const std::string& screen) {
  using Cards = ImportDialogModel::Cards;
  auto model = ImportDialogModel::create("github", {importNothing, [] {}});
  if (screen == "import-dialog-empty") {
    model->setCards(AsyncValue<Cards>::data({}));
  } else if (screen == "import-dialog-error") {
    model->setCards(AsyncValue<Cards>::error(std::make_exception_ptr(
        TaskImportException(TaskImportErrorType::offline, "Could not connect to api.github.com"))));
  } else {
    model->setCards(AsyncValue<Cards>::data({
        {"octo/app#7", "github", "Crash when the sync token expires", std::nullopt, "octo/app"},
        {"octo/app#12", "github", "Keyboard shortcuts for the week view", std::nullopt, "octo/app"},
        {"octo/web#3", "github", "Dark mode for the settings page", std::nullopt, "octo/web"},
        {"octo/app#15", "github", "The week view forgets its scroll position after a refresh", std::nullopt,
         "octo/app"},
        {"42", "github", "Write the release notes", std::nullopt, std::nullopt},
    }));
    model->setImportedIds({"octo/web#3"});
    model->setTicked("octo/app#12", true);
  }
  openImportDialog(*p.rail, "github", t().calendar.import_dialog_title_github, model);
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  gtk_init(&argc, &argv);
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: tovra-screen-preview [--screen gallery|tour|accessibility-dialog|import-dialog"
                         "|import-dialog-empty|import-dialog-error|github-device-code-dialog|trello-sync-target-dialog] "
                         "[--look linux|windows|macos] [--mode light|dark] [--toast info|success|error|action|none] "
                         "[--size WxH]\n");
    return 2;
  }
  initGtkmm();
  ThemeStyle style;
  style.apply({desktopThemePlatformFromName(o.look), themeModeFromName(o.mode)});

  auto preview = std::make_unique<Preview>();
  Preview& p = *preview;
  p.window.set_title("Tovra preview");
  p.window.set_default_size(o.width, o.height);
  p.window.signal_hide().connect([] { gtk_main_quit(); });
  buildGallery(p, style);
  p.window.show_all();

  if (o.screen == "gallery") {
    if (o.toast == "info") AppToast::info(*p.rail, "Tracking resumed");
    if (o.toast == "success") AppToast::success(*p.rail, "Settings saved");
    if (o.toast == "error") AppToast::error(*p.rail, "Could not reach the server");
    if (o.toast == "action") AppToast::show(*p.rail, "Session deleted", {.actionLabel = "Undo", .onAction = [] {}});
  } else if (o.screen == "tour") {
    const bool dark = style.theme().isDark();
    auto tour = buildCoachMarkTour([] {}, [] { return true; },
                                   {buildTourTarget(CalloutSide::right,
                                                    "Start or pause tracking here; the dot shows whether it runs.",
                                                    "tracking_card", dark, p.rail->trackingIndicator(),
                                                    "Your tracking lives here"),
                                    buildTourTarget(CalloutSide::bottom, "Every session of your day.", "timeline", dark,
                                                    *p.timeline, "Your day, visualised")});
    tour->show(*p.host);
  } else if (o.screen == "accessibility-dialog") {
    spawn(ensureAccessibilityPermission(*p.rail, []() -> Task<bool> { co_return false; }), "preview");
  } else if (o.screen == "import-dialog" || o.screen == "import-dialog-empty" || o.screen == "import-dialog-error") {
    // Once the window has its place, so the dialog centres on it.
    auto shown = std::make_shared<sigc::connection>();
    *shown = p.window.signal_map_event().connect([&p, screen = o.screen, shown](GdkEventAny*) {
      shown->disconnect();
      showImportDialog(p, screen);
      return false;
    });
  } else if (o.screen == "github-device-code-dialog") {
    PendingGithubAuthorization pending("WDJB-MJHT", "https://github.com/login/device",
                                       std::make_shared<PendingGithubAuthorization::Flow>());
    Task<std::optional<std::string>> never = showGithubDeviceCodeDialog(*p.rail, std::move(pending), {});
  } else if (o.screen == "trello-sync-target-dialog") {
    static ProviderContainer container;
    SyncTargetDialogSetup setup;
    setup.name = "trello-sync-target-dialog";
    setup.title = t().integrations.trello_sync_target_dialog_title;
    setup.hint = t().integrations.trello_sync_target_dialog_hint;
    setup.content = [](ProviderContainer&) {
      return trelloSyncTargetContent(AsyncValue<std::vector<TrelloSyncTarget>>::data(
                                         {{"l1", "b1", "Product roadmap"}, {"l2", "b2", "Website relaunch"},
                                          {std::nullopt, "b3", "Reading list"}}),
                                     t().integrations.trello_sync_target_empty);
    };
    setup.select = [](ProviderContainer&, std::size_t) {};
    setup.watch = [](ProviderContainer&, std::function<void()>) { return ProviderSubscription(); };
    static std::unique_ptr<SyncTargetDialog> dialog;
    dialog = std::make_unique<SyncTargetDialog>(*p.rail, container, std::move(setup));
  } else {
    std::fprintf(stderr, "unknown screen %s\n", o.screen.c_str());
    return 2;
  }
  gtk_main();
  return 0;
}
