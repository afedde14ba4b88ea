// TodayFocusMetrics: the focus score ring with its band label, and four figure rows (score, focus
// duration, total time, context switches).
//
// Widget names: "focus-ring", "focus-band", "focus-metric-score", "focus-metric-focus",
// "focus-metric-total", "focus-metric-switches" (the value labels).
#pragma once

#include <gtkmm/box.h>
#include <gtkmm/drawingarea.h>
#include <gtkmm/label.h>

#include "app/services/sessions/chart_data_helper.h"

namespace tovra {

class TodayFocusMetrics : public Gtk::Box {
 public:
  TodayFocusMetrics();
  void update(const TodayMetrics& metrics, bool isDark);

 private:
  Gtk::Label* _addRow(Gtk::Box& rows, const char* icon, const std::string& label, const char* name);

  Gtk::DrawingArea* _ring = nullptr;
  Gtk::Label* _band = nullptr;
  Gtk::Label* _score = nullptr;
  Gtk::Label* _focus = nullptr;
  Gtk::Label* _total = nullptr;
  Gtk::Label* _switches = nullptr;
  TodayMetrics _metrics;
  bool _isDark = false;
};

}  // namespace tovra
