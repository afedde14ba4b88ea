// LoadingSpinner: a spinner that turns while it is on screen and stops when it is not. A turning
// spinner animates through the style machinery at frame rate even in a stack page that is not shown,
// so a started spinner left behind keeps waking the loop sixty times a second while nothing moves.
// Use it wherever a spinner is simply "loading" for as long as it is shown.
#pragma once

#include <gtkmm/spinner.h>

namespace tovra {

class LoadingSpinner : public Gtk::Spinner {
 public:
  LoadingSpinner() = default;

 protected:
  void on_map() override;
  void on_unmap() override;
};

}  // namespace tovra
