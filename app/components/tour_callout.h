// TourCallout: the card beside a highlighted tour target — an accent bar, the title, the body and a
// "Next →" button that advances the tour. At most 280 pixels wide.
// Widget names: "tour-callout", "tour-callout-title", "tour-callout-body", "tour-callout-next".
#pragma once

#include <functional>
#include <string>

#include <gtkmm/box.h>

namespace tovra {

class TourCallout : public Gtk::Box {
 public:
  TourCallout(const std::string& title, const std::string& body, bool isDark, std::function<void()> onNext);

  static constexpr int kWidth = 280;
};

}  // namespace tovra
