#include "app/components/loading_spinner.h"

namespace tovra {

void LoadingSpinner::on_map() {
  Gtk::Spinner::on_map();
  start();
}

void LoadingSpinner::on_unmap() {
  stop();
  Gtk::Spinner::on_unmap();
}

}  // namespace tovra
