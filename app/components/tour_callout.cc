#include "app/components/tour_callout.h"

#include <utility>

#include <glibmm/markup.h>
#include <gtkmm/button.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "app/components/component_style.h"

namespace tovra {

namespace {

constexpr const char* kCalloutCss = R"css(
.tour-callout {
  padding: 20px;
  border-radius: 16px;
  border: 1px solid rgba(103,58,183,0.55);
  box-shadow: 0 0 18px 2px rgba(103,58,183,0.35);
  background-color: white;
}
.tour-callout.dark { background-color: @tovra_callout_bg; }
.tour-callout label.tour-callout-title { font-weight: 700; font-size: 15px; color: #1C1B1F; }
.tour-callout.dark label.tour-callout-title { color: white; }
.tour-callout label.tour-callout-body { font-size: 12px; color: rgba(0,0,0,0.62); }
.tour-callout.dark label.tour-callout-body { color: rgba(255,255,255,0.66); }
.tour-callout button.tour-callout-next {
  background-image: none; background-color: transparent; border: none; box-shadow: none; text-shadow: none;
  padding: 6px 10px;
}
.tour-callout button.tour-callout-next label { color: #7E57C2; font-weight: 600; font-size: 13px; }
.tour-callout.dark button.tour-callout-next label { color: #B39DDB; }
.tour-callout button.tour-callout-next:hover { background-color: rgba(103,58,183,0.10); }
)css";

// Deep purple to blue, 32 by 3 pixels.
class AccentBar : public Gtk::DrawingArea {
 public:
  AccentBar() {
    set_size_request(32, 3);
    set_halign(Gtk::ALIGN_START);
  }

 protected:
  bool on_draw(const Cairo::RefPtr<Cairo::Context>& cr) override {
    auto gradient = Cairo::LinearGradient::create(0, 0, 32, 0);
    gradient->add_color_stop_rgb(0, 0x67 / 255.0, 0x3A / 255.0, 0xB7 / 255.0);
    gradient->add_color_stop_rgb(1, 0x21 / 255.0, 0x96 / 255.0, 0xF3 / 255.0);
    cr->set_source(gradient);
    cr->rectangle(0, 0, 32, 3);
    cr->fill();
    return true;
  }
};

}  // namespace

TourCallout::TourCallout(const std::string& title, const std::string& body, bool isDark, std::function<void()> onNext)
    : Gtk::Box(Gtk::ORIENTATION_VERTICAL, 10) {
  installComponentStyle("tour-callout", kCalloutCss);
  set_name("tour-callout");
  get_style_context()->add_class("tour-callout");
  if (isDark) get_style_context()->add_class("dark");
  set_size_request(kWidth, -1);

  pack_start(*Gtk::make_managed<AccentBar>(), Gtk::PACK_SHRINK);

  auto* titleLabel = Gtk::make_managed<Gtk::Label>(title);
  titleLabel->set_name("tour-callout-title");
  titleLabel->get_style_context()->add_class("tour-callout-title");
  titleLabel->set_xalign(0);
  titleLabel->set_line_wrap(true);
  titleLabel->set_max_width_chars(1);  // wrap at the box's width, not the text's
  pack_start(*titleLabel, Gtk::PACK_SHRINK);

  auto* bodyLabel = Gtk::make_managed<Gtk::Label>();
  bodyLabel->set_name("tour-callout-body");
  bodyLabel->get_style_context()->add_class("tour-callout-body");
  bodyLabel->set_markup("<span line_height=\"1.45\">" + Glib::Markup::escape_text(body) + "</span>");
  bodyLabel->set_xalign(0);
  bodyLabel->set_line_wrap(true);
  bodyLabel->set_max_width_chars(1);
  pack_start(*bodyLabel, Gtk::PACK_SHRINK);

  auto* next = Gtk::make_managed<Gtk::Button>("Next →");
  next->set_name("tour-callout-next");
  next->get_style_context()->add_class("tour-callout-next");
  next->set_halign(Gtk::ALIGN_END);
  next->signal_clicked().connect([onNext = std::move(onNext)] {
    if (onNext) onNext();
  });
  pack_start(*next, Gtk::PACK_SHRINK);
}

}  // namespace tovra
