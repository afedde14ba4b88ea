#include "app/components/reports/task_block_section.h"

#include <gtkmm/label.h>

#include "app/components/calendar/task_chip.h"
#include "app/components/component_style.h"
#include "app/components/loading_spinner.h"
#include "app/core/time/date_format.h"
#include "app/i18n/locale_settings.h"
#include "app/services/calendar/calendar_text.h"
#include "app/services/reports/task_block_order.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#task-block-counts { font-size: 12px; color: @tovra_text_muted; }
#task-block-empty { color: @tovra_text_muted; }
)css";

}  // namespace

std::optional<std::string> TaskBlockSection::subtitleFor(const models::Task& task) {
  if (!task.scheduledStart || !task.scheduledEnd) return std::nullopt;
  return DateFormat("MMMEd").format(*task.scheduledStart) + " · " +
         calendar_text::formatTimeRange(*task.scheduledStart, *task.scheduledEnd);
}

TaskBlockSection::TaskBlockSection(const std::vector<models::Task>& tasks, const std::string& emptyText)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 8) {
  installComponentStyle("task-block-section", kCss);
  set_name("task-block-section");
  const auto sorted = task_block_order::sorted(tasks);
  const auto& texts = t().task_block;
  auto* counts = Gtk::make_managed<Gtk::Label>(
      texts.planned_count({.count = static_cast<int>(sorted.size())}) + " · " +
      texts.completed_count({.count = task_block_order::completedCount(sorted)}));
  counts->set_name("task-block-counts");
  counts->set_xalign(0);
  pack_start(*counts, Gtk::PACK_SHRINK);
  if (sorted.empty()) {
    auto* empty = Gtk::make_managed<Gtk::Label>(emptyText);
    empty->set_name("task-block-empty");
    empty->set_margin_top(16);
    empty->set_margin_bottom(16);
    empty->set_margin_start(16);
    empty->set_margin_end(16);
    pack_start(*empty, Gtk::PACK_SHRINK);
    return;
  }
  for (const auto& task : sorted) {
    const bool completed = task.statusEnum() == models::TaskStatus::completed;
    auto* chip = Gtk::make_managed<TaskChip>(TaskChipInputs{.task = task, .isCompleted = completed, .subtitle = subtitleFor(task)});
    chip->set_name("task-block-chip-" + task.id.value_or(""));
    pack_start(*chip, Gtk::PACK_SHRINK);
  }
}

Gtk::Widget* buildReportsTaskBlock(const AsyncValue<std::vector<models::Task>>& tasks) {
  if (tasks.hasError()) {
    auto* error = Gtk::make_managed<Gtk::Label>("Error: " + tasks.errorMessage());
    error->set_name("task-block-error");
    error->set_line_wrap(true);
    return error;
  }
  if (!tasks.hasValue()) {
    auto* spinner = Gtk::make_managed<LoadingSpinner>();
    spinner->set_name("task-block-spinner");
    spinner->set_size_request(24, 24);
    spinner->set_halign(Gtk::ALIGN_CENTER);
    return spinner;
  }
  return Gtk::make_managed<TaskBlockSection>(tasks.requireValue(), t().task_block.reports_empty);
}

}  // namespace tovra
