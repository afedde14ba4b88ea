#include "app/components/first_frame.h"
#include "app/views/reports_view.h"

#include <utility>

#include <glibmm/main.h>
#include <gtkmm/button.h>
#include <gtkmm/calendar.h>
#include <gtkmm/dialog.h>
#include <gtkmm/grid.h>
#include <gtkmm/label.h>
#include <gtkmm/overlay.h>
#include <gtkmm/scrolledwindow.h>
#include <gtkmm/settings.h>
#include <gtkmm/stack.h>
#include <gtkmm/window.h>

#include "app/components/app_toast.h"
#include "app/components/coach_mark_overlay.h"
#include "app/components/component_style.h"
#include "app/components/dashboard/dashboard_card.h"
#include "app/components/dialog_parent.h"
#include "app/components/editor_parts.h"
#include "app/components/reports/ai_insights_section.h"
#include "app/components/reports/category_allocation_chart.h"
#include "app/components/reports/habit_spotlight_grid.h"
#include "app/components/reports/reports_focus_trend_chart.h"
#include "app/components/reports/reports_insights_panel.h"
#include "app/components/reports/task_block_section.h"
#include "app/components/widget_disposal.h"
#include "app/core/async/spawn.h"
#include "app/i18n/locale_settings.h"
#include "app/providers/reports_model.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#reports-title { font-size: 26px; font-weight: bold; }
#reports-subtitle { color: @tovra_text_muted; font-size: 13px; }
#reports-error { color: @tovra_text_muted; }
.reports-chip { border-radius: 16px; padding: 4px 14px; background-image: none; background-color: transparent;
  border: 1px solid @tovra_divider; box-shadow: none; }
.reports-chip.selected { background-color: @tovra_primary; border-color: @tovra_primary; }
.reports-chip.selected label { color: white; font-weight: bold; }
#reports-range-bar { background-color: @tovra_surface; border: 1px solid @tovra_divider; border-radius: 10px;
  padding: 4px 8px; }
#reports-range-label label { font-weight: bold; font-size: 14px; }
)css";

bool prefersDark() { return Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().get_value(); }

Gtk::Button* iconButton(const char* name, const char* icon) {
  auto* button = Gtk::make_managed<Gtk::Button>();
  button->set_name(name);
  button->set_image_from_icon_name(icon, Gtk::ICON_SIZE_BUTTON);
  button->set_relief(Gtk::RELIEF_NONE);
  return button;
}

std::string keyOf(ReportInterval interval) {
  std::string name = report_ranges::intervalName(interval);
  name[0] = static_cast<char>(name[0] - 'A' + 'a');
  return name;
}

}  // namespace

ReportsView::ReportsView(ProviderContainer& container) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0), _container(container) {
  installComponentStyle("reports-view", kCss);
  set_name("reports-view");
  ReportsModel::View hooks;
  hooks.changed = [this] { _rebuildSoon(); };
  hooks.showError = [this](std::string message) { AppToast::error(*this, std::move(message)); };
  _model = ReportsModel::create(container, std::move(hooks));
  _build();
  _darkChanged = Gtk::Settings::get_default()->property_gtk_application_prefer_dark_theme().signal_changed().connect(
      [this] { _rebuildSoon(); });
  _rebuild();

  _firstDraw = whenFirstDrawnAndIdle(*this, sigc::mem_fun(*this, &ReportsView::_showTourIfDue));
}

ReportsView::~ReportsView() {
  _pending.disconnect();
  _firstDraw.disconnect();
  _darkChanged.disconnect();
  _model->unmount();
  if (auto tour = _tour.lock()) tour->abandon();
}

void ReportsView::_build() {
  _stack = Gtk::make_managed<Gtk::Stack>();
  pack_start(*_stack, Gtk::PACK_EXPAND_WIDGET);

  addLoadingAndError(*_stack, _error, "reports-spinner", "reports-error");

  auto* page = Gtk::make_managed<Gtk::ScrolledWindow>();
  page->set_name("reports-page");
  page->set_policy(Gtk::POLICY_NEVER, Gtk::POLICY_ALWAYS);
  page->signal_edge_overshot().connect([this](Gtk::PositionType edge) {
    if (edge == Gtk::POS_TOP) spawn(pullToRefresh(), ReportsModel::kTag);
  });
  _stack->add(*page, "page");

  auto* column = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 24);
  for (auto side : {&Gtk::Widget::set_margin_start, &Gtk::Widget::set_margin_end, &Gtk::Widget::set_margin_top,
                    &Gtk::Widget::set_margin_bottom})
    (column->*side)(28);
  page->add(*column);

  // Header: titles at the left, the interval chips at the right.
  auto* header = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 12);
  auto* titles = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 4);
  auto* title = Gtk::make_managed<Gtk::Label>("Retrospective Reports");
  title->set_name("reports-title");
  title->set_xalign(0);
  auto* subtitle = Gtk::make_managed<Gtk::Label>("Analyze focus quality trends and macro allocations over time.");
  subtitle->set_name("reports-subtitle");
  subtitle->set_xalign(0);
  subtitle->set_line_wrap(true);
  titles->pack_start(*title, Gtk::PACK_SHRINK);
  titles->pack_start(*subtitle, Gtk::PACK_SHRINK);
  header->pack_start(*titles, Gtk::PACK_EXPAND_WIDGET);
  _intervals = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 6);
  _intervals->set_name("reports-interval-selector");
  _intervals->set_valign(Gtk::ALIGN_CENTER);
  for (ReportInterval interval : report_ranges::kIntervals) {
    auto* chip = Gtk::make_managed<Gtk::Button>(report_ranges::intervalName(interval));
    chip->set_name("reports-interval-" + keyOf(interval));
    chip->get_style_context()->add_class("reports-chip");
    chip->signal_clicked().connect([this, interval] { _model->setInterval(interval); });
    _chips[interval] = chip;
    _intervals->pack_start(*chip, Gtk::PACK_SHRINK);
  }
  header->pack_end(*_intervals, Gtk::PACK_SHRINK);
  column->pack_start(*header, Gtk::PACK_SHRINK);

  // The range bar.
  auto* range = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 8);
  range->set_name("reports-range-bar");
  auto* previous = iconButton("reports-range-previous", "go-previous-symbolic");
  previous->signal_clicked().connect([this] { _model->shift(-1); });
  auto* next = iconButton("reports-range-next", "go-next-symbolic");
  next->signal_clicked().connect([this] { _model->shift(1); });
  _rangeLabel = Gtk::make_managed<Gtk::Button>();
  _rangeLabel->set_name("reports-range-label");
  _rangeLabel->set_relief(Gtk::RELIEF_NONE);
  _rangeLabel->set_always_show_image(true);
  _rangeLabel->signal_clicked().connect([this] {
    if (_model->interval() == ReportInterval::daily) _pickDate();
  });
  range->pack_start(*previous, Gtk::PACK_SHRINK);
  range->set_center_widget(*_rangeLabel);
  range->pack_end(*next, Gtk::PACK_SHRINK);
  column->pack_start(*range, Gtk::PACK_SHRINK);

  auto card = [this](const char* name, const std::string& heading) {
    auto* c = Gtk::make_managed<DashboardCard>(name, heading);
    _cards.push_back(c);
    return c;
  };
  // Trend (six parts) and allocation (five parts), 24 apart.
  auto* charts = Gtk::make_managed<Gtk::Grid>();
  charts->set_column_spacing(24);
  charts->set_column_homogeneous(true);
  auto* trendCard = card("reports-trend-card", "Focus Score & Focus Duration Trend");
  _trend = Gtk::make_managed<ReportsFocusTrendChart>();
  trendCard->body().pack_start(*_trend, Gtk::PACK_EXPAND_WIDGET);
  auto* allocationCard = card("reports-allocation-card", "Category Time Allocation (vs Prev Period)");
  _allocation = Gtk::make_managed<CategoryAllocationChart>();
  _allocation->set_size_request(-1, 260);
  allocationCard->body().pack_start(*_allocation, Gtk::PACK_EXPAND_WIDGET);
  charts->attach(*trendCard, 0, 0, 6, 1);
  charts->attach(*allocationCard, 6, 0, 5, 1);
  column->pack_start(*charts, Gtk::PACK_SHRINK);

  _insights = Gtk::make_managed<ReportsInsightsPanel>();
  column->pack_start(*_insights, Gtk::PACK_SHRINK);

  auto* tasksCard = card("reports-tasks-card", t().task_block.reports_title);
  _tasksBody = &tasksCard->body();
  column->pack_start(*tasksCard, Gtk::PACK_SHRINK);

  _aiSlot = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  column->pack_start(*_aiSlot, Gtk::PACK_SHRINK);

  _habits = Gtk::make_managed<HabitSpotlightGrid>();
  column->pack_start(*_habits, Gtk::PACK_SHRINK);
  show_all();
}

void ReportsView::_rebuildSoon() {
  if (_pending.connected()) return;
  _pending = Glib::signal_idle().connect([this] {
    _rebuild();
    return false;
  });
}

void ReportsView::_rebuild() {
  const ReportsSnapshot s = _model->snapshot();
  const bool dark = prefersDark();
  for (auto& [interval, chip] : _chips) {
    auto style = chip->get_style_context();
    if (interval == s.interval) style->add_class("selected");
    else style->remove_class("selected");
  }
  _rangeLabel->set_label(s.rangeLabel);
  if (s.interval == ReportInterval::daily) _rangeLabel->set_image_from_icon_name("x-office-calendar-symbolic", Gtk::ICON_SIZE_BUTTON);
  else gtk_button_set_image(_rangeLabel->gobj(), nullptr);

  if (s.phase == ReportsSnapshot::Phase::failed) {
    _error->set_text(s.error);
    _stack->set_visible_child("error");
    return;
  }
  if (s.phase == ReportsSnapshot::Phase::loading) {
    _stack->set_visible_child("loading");
    return;
  }
  for (DashboardCard* c : _cards) c->setLook(dark, s.look);
  _trend->update(s.trend, dark);
  _allocation->update(s.previousData, s.currentData, s.allocationLabels.first, s.allocationLabels.second, dark);
  _insights->update(s.insights);
  _habits->update(s.habits, dark, s.look);

  destroyChildren(*_tasksBody);
  Gtk::Widget* tasks = buildReportsTaskBlock(s.tasks);
  _tasksBody->pack_start(*tasks, Gtk::PACK_SHRINK);
  tasks->show_all();

  destroyChildren(*_aiSlot);
  std::weak_ptr<ReportsModel> model = _model;
  const DateTime selected = s.selected;
  auto* ai = Gtk::make_managed<AiInsightsSection>(s.ai, s.aiGenerating, [model, selected] {
    if (auto m = model.lock()) spawn(m->regenerateAiInsights(selected), ReportsModel::kTag);
  });
  _aiSlot->pack_start(*ai, Gtk::PACK_SHRINK);
  ai->show_all();
  _stack->set_visible_child("page");
}

void ReportsView::_pickDate() {
  Gtk::Dialog dialog("Select date", true);
  dialog.set_name("reports-date-picker");
  setDialogParent(dialog, *this);
  Gtk::Calendar calendar;
  const CivilFields f = _model->selected().toLocal().fields();
  calendar.select_month(f.month - 1, f.year);
  calendar.select_day(f.day);
  dialog.get_content_area()->pack_start(calendar, Gtk::PACK_EXPAND_WIDGET);
  dialog.add_button("Cancel", Gtk::RESPONSE_CANCEL);
  dialog.add_button("OK", Gtk::RESPONSE_OK);
  calendar.signal_day_selected_double_click().connect([&dialog] { dialog.response(Gtk::RESPONSE_OK); });
  dialog.show_all();
  if (dialog.run() != Gtk::RESPONSE_OK) return;
  guint year = 0, month = 0, day = 0;
  calendar.get_date(year, month, day);
  const DateTime picked = DateTime::local(static_cast<int>(year), static_cast<int>(month) + 1, static_cast<int>(day));
  // The picker offers 2020 up to a year ahead; a day outside is not taken.
  if (picked < report_ranges::firstPickableDay() || picked > report_ranges::lastPickableDay(DateTime::now())) return;
  _model->selectDate(picked);
}

Task<void> ReportsView::pullToRefresh() {
  std::shared_ptr<ReportsModel> model = _model;
  return _pullFlight.run([model] { return model->refresh(); });
}

void ReportsView::_showTourIfDue() {
  if (_tour.lock() || !_model->tourDue()) return;
  Gtk::Overlay* host = nullptr;
  for (Gtk::Widget* w = get_parent(); w && !host; w = w->get_parent()) host = dynamic_cast<Gtk::Overlay*>(w);
  if (!host || _cards.size() < 2) return;
  const bool dark = prefersDark();
  std::vector<TourTarget> targets;
  targets.push_back(buildTourTarget(CalloutSide::bottom,
                                    "Switch between Daily, Weekly, Monthly, and Yearly views to change how far back your "
                                    "reports look.",
                                    "interval_selector", dark, *_intervals, "Zoom in or out"));
  targets.push_back(buildTourTarget(CalloutSide::bottom,
                                    "Track how your focus score and focus duration trend across the selected period.",
                                    "focus_trend", dark, *_cards[0], "Your focus over time"));
  targets.push_back(buildTourTarget(CalloutSide::bottom,
                                    "See how your time across categories shifted compared to the previous period.",
                                    "category_allocation", dark, *_cards[1], "Compare time allocation"));
  targets.push_back(buildTourTarget(CalloutSide::top,
                                    "A quick summary of your average focus score, active hours, context switches, and "
                                    "peak focus hour.",
                                    "insights_panel", dark, *_insights, "Key focus insights"));
  targets.push_back(buildTourTarget(CalloutSide::top,
                                    "Your most-used applications and websites for the period, ranked by time spent.",
                                    "habit_spotlight", dark, *_habits, "Top apps & sites"));
  std::weak_ptr<ReportsModel> model = _model;
  auto complete = [model] {
    if (auto m = model.lock()) m->completeTour();
  };
  _tour = showCompletingCoachMarkTour(*host, complete, std::move(targets));
}

}  // namespace tovra
