#include "app/components/task_chip.h"

#include <glibmm/markup.h>
#include <gtkmm/image.h>
#include <gtkmm/label.h>

#include "app/components/component_style.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.task-chip { background-color: alpha(@tovra_text, 0.04); border: 1px solid @tovra_divider; border-radius: 8px;
  padding: 8px 12px; }
.task-chip.focused { border: 2px solid @tovra_primary; }
.task-chip-title { font-weight: 600; }
.task-chip-subtitle { font-size: 11px; color: @tovra_text_muted; }
.task-chip-done { color: #10ac84; }
.task-chip-open { color: @tovra_text_muted; }
.task-chip-badge { font-size: 10px; font-weight: bold; color: white; background-color: @tovra_primary;
  border-radius: 8px; padding: 0 6px; }
)css";

}  // namespace

TaskChip::TaskChip(const models::Task& task, const TaskChipOptions& options) : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 10) {
  installComponentStyle("task-chip", kCss);
  get_style_context()->add_class("task-chip");
  if (options.isFocused) get_style_context()->add_class("focused");
  auto* icon = Gtk::make_managed<Gtk::Image>();
  icon->set_from_icon_name(options.isCompleted ? "object-select-symbolic" : "radio-symbolic", Gtk::ICON_SIZE_MENU);
  icon->get_style_context()->add_class(options.isCompleted ? "task-chip-done" : "task-chip-open");
  icon->set_valign(Gtk::ALIGN_CENTER);
  pack_start(*icon, Gtk::PACK_SHRINK);

  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 2);
  auto* title = Gtk::make_managed<Gtk::Label>();
  const std::string escaped = Glib::Markup::escape_text(task.title);
  if (options.isCompleted) title->set_markup("<s>" + escaped + "</s>");
  else title->set_text(task.title);
  title->set_name("task-chip-title");
  title->get_style_context()->add_class("task-chip-title");
  title->set_xalign(0);
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  if (options.subtitle) {
    auto* subtitle = Gtk::make_managed<Gtk::Label>(*options.subtitle);
    subtitle->set_name("task-chip-subtitle");
    subtitle->get_style_context()->add_class("task-chip-subtitle");
    subtitle->set_xalign(0);
    subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
    texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  }
  pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (options.copyCount > 0) {
    auto* badge = Gtk::make_managed<Gtk::Label>(std::to_string(options.copyCount));
    badge->get_style_context()->add_class("task-chip-badge");
    badge->set_valign(Gtk::ALIGN_CENTER);
    pack_end(*badge, Gtk::PACK_SHRINK);
  }
}

}  // namespace tovra
