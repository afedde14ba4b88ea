#include "app/components/calendar/task_chip.h"

#include <cmath>

#include <glibmm/markup.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/eventbox.h>
#include <gtkmm/label.h>

#include "app/components/calendar/calendar_paint.h"
#include "app/components/component_style.h"
#include "app/i18n/locale_settings.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
.task-chip-card { background-color: @tovra_surface; border: 1px solid alpha(@tovra_divider, 0.8); border-radius: 6px; padding: 6px 8px; }
.task-chip-ring { border: 2px solid @tovra_primary; border-radius: 4px; }
.task-chip-title { font-size: 13px; }
.task-chip-subtitle { font-size: 11px; color: @tovra_text_muted; }
.task-chip-badge { font-size: 10px; color: @tovra_primary; background-color: alpha(@tovra_primary, 0.15); border-radius: 10px; padding: 1px 6px; }
)css";

class StatusIcon : public Gtk::DrawingArea {
 public:
  explicit StatusIcon(bool done) : _done(done) { set_size_request(14, 14); }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    const double r = 6.5;
    cr->arc(7, 7, r, 0, 2 * M_PI);
    if (_done) {
      cr->set_source_rgb(0.16, 0.68, 0.38);
      cr->fill();
      cr->set_source_rgb(1, 1, 1);
      cr->set_line_width(1.6);
      cr->move_to(4, 7.2);
      cr->line_to(6.2, 9.4);
      cr->line_to(10.2, 4.8);
      cr->stroke();
    } else {
      cr->set_source_rgba(0.55, 0.58, 0.62, 1);
      cr->set_line_width(1.3);
      cr->stroke();
    }
    return true;
  }

 private:
  bool _done;
};

}  // namespace

TaskChip::TaskChip(const TaskChipInputs& in) : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 0) {
  installComponentStyle("task-chip", kCss);
  const std::string id = in.task.id.value_or("");
  set_margin_start(8);
  set_margin_end(8);
  set_margin_top(4);
  set_margin_bottom(4);

  auto* card = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 0);
  card->get_style_context()->add_class("task-chip-card");
  card->pack_start(*Gtk::make_managed<StatusIcon>(in.isCompleted), Gtk::PACK_SHRINK);
  auto* texts = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
  texts->set_margin_start(8);
  auto* title = Gtk::make_managed<Gtk::Label>();
  const std::string escaped = Glib::Markup::escape_text(in.task.title);
  title->set_markup(in.isCompleted ? "<s>" + escaped + "</s>" : escaped);
  title->set_name("task-chip-title");
  title->get_style_context()->add_class("task-chip-title");
  title->set_ellipsize(Pango::ELLIPSIZE_END);
  title->set_xalign(0);
  title->set_width_chars(1);
  texts->pack_start(*title, Gtk::PACK_SHRINK);
  if (in.subtitle) {
    auto* subtitle = Gtk::make_managed<Gtk::Label>(*in.subtitle);
    subtitle->set_name("task-chip-subtitle");
    subtitle->get_style_context()->add_class("task-chip-subtitle");
    subtitle->set_ellipsize(Pango::ELLIPSIZE_END);
    subtitle->set_xalign(0);
    subtitle->set_width_chars(1);
    texts->pack_start(*subtitle, Gtk::PACK_SHRINK);
  }
  card->pack_start(*texts, Gtk::PACK_EXPAND_WIDGET);
  if (!in.isCompleted && in.copyCount > 0) {
    auto* badge = Gtk::make_managed<Gtk::Label>(t().calendar.scheduled_copies_badge({.count = in.copyCount}));
    badge->set_name("backlog-copy-badge-" + id);
    badge->get_style_context()->add_class("task-chip-badge");
    badge->set_tooltip_text(t().calendar.scheduled_copies_tooltip({.count = in.copyCount}));
    badge->set_valign(Gtk::ALIGN_CENTER);
    badge->set_margin_start(6);
    card->pack_start(*badge, Gtk::PACK_SHRINK);
  }
  if (in.isFocused) {
    auto* ring = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_VERTICAL, 0);
    ring->set_name("backlog-task-focus-ring-" + id);
    ring->get_style_context()->add_class("task-chip-ring");
    ring->pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
    pack_start(*ring, Gtk::PACK_EXPAND_WIDGET);
  } else {
    pack_start(*card, Gtk::PACK_EXPAND_WIDGET);
  }
}

}  // namespace tovra
