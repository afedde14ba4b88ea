#include "app/components/calendar/calendar_all_day_strip.h"

#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "app/components/calendar/calendar_paint.h"
#include "app/components/component_style.h"
#include "app/i18n/locale_settings.h"
#include "app/services/categories/colour_text.h"

namespace tovra {

namespace {

constexpr const char* kCss = R"css(
#calendar-all-day-strip { padding: 6px 12px; }
#calendar-all-day-label { font-size: 11px; color: @tovra_text_muted; }
.all-day-chip { border-radius: 10px; padding: 2px 8px; }
.all-day-chip label { font-size: 11px; }
#calendar-all-day-strip flowboxchild { padding: 0; }
)css";

}  // namespace

CalendarAllDayStrip::CalendarAllDayStrip() : Gtk::Box(Gtk::ORIENTATION_HORIZONTAL, 12) {
  installComponentStyle("calendar-all-day-strip", kCss);
  set_name("calendar-all-day-strip");
  auto* label = Gtk::make_managed<Gtk::Label>(t().calendar.all_day);
  label->set_name("calendar-all-day-label");
  label->set_valign(Gtk::ALIGN_START);
  label->set_margin_top(2);
  pack_start(*label, Gtk::PACK_SHRINK);
  _chips.set_selection_mode(Gtk::SELECTION_NONE);
  _chips.set_column_spacing(6);
  _chips.set_row_spacing(4);
  _chips.set_homogeneous(false);
  _chips.set_max_children_per_line(30);
  pack_start(_chips, Gtk::PACK_EXPAND_WIDGET);
}

void CalendarAllDayStrip::update(const std::vector<models::ExternalCalendarEvent>& events) {
  for (Gtk::Widget* child : _chips.get_children()) gtk_widget_destroy(child->gobj());
  for (const auto& event : events) {
    const auto parsed = event.colorHex ? parseColourText(*event.colorHex, ColourAlpha::refused) : std::nullopt;
    auto* chip = Gtk::make_managed<Gtk::Box>(Gtk::ORIENTATION_HORIZONTAL, 4);
    chip->set_name("all-day-event-" + event.id);
    chip->get_style_context()->add_class("all-day-chip");
    const std::string colour = parsed ? calendar_paint::cssRgba(*parsed, 1.0) : "@tovra_divider";
    calendar_paint::setWidgetCss(*chip, ".all-day-chip { background-color: alpha(" + colour + ", 0.3); }");
    auto* dot = Gtk::make_managed<Gtk::DrawingArea>();
    dot->set_size_request(8, 8);
    dot->set_valign(Gtk::ALIGN_CENTER);
    dot->signal_draw().connect([dot, parsed](const Cairo::RefPtr<Cairo::Context>& cr) {
      calendar_paint::setColour(cr, parsed ? calendar_paint::fromArgb(*parsed) : calendar_paint::themeColour(*dot, "tovra_divider"));
      cr->arc(4, 4, 4, 0, 2 * M_PI);
      cr->fill();
      return true;
    });
    auto* title = Gtk::make_managed<Gtk::Label>(event.title.value_or(t().calendar.untitled_event));
    chip->pack_start(*dot, Gtk::PACK_SHRINK);
    chip->pack_start(*title, Gtk::PACK_SHRINK);
    _chips.add(*chip);
  }
  _chips.show_all();
}

}  // namespace tovra
