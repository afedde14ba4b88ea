// TopActivitiesList: the ten applications or website domains with the most time today, each with a
// glowing dot in its group's colour, its total and a bar that grows to total ÷ largest over 800 ms
// (ease-out), and moves from its current length when a later update changes it.
//
// Widget names: "top-<apps|websites>-list", "top-<apps|websites>-empty", "top-<apps|websites>-row-<n>".
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <gtkmm/box.h>
#include <gtkmm/label.h>

#include "app/models/app_session.h"
#include "app/services/dashboard/top_activities.h"
#include "app/services/sessions/category_map.h"

namespace tovra {

class TopActivitiesList : public Gtk::Box {
 public:
  explicit TopActivitiesList(TopActivitiesType type);
  void update(const std::vector<models::AppSession>& sessions, const CategoryMap& categories);

  const std::vector<TopActivity>& rows() const { return _rows; }
  // The drawn length of a key's bar, 0..1.
  double barLength(const std::string& key) const;

 private:
  struct Bar {
    double from = 0;
    double to = 0;
    std::int64_t start = 0;  // frame-clock microseconds; 0 until the first frame
    double drawn = 0;
  };
  bool _onTick(const Glib::RefPtr<Gdk::FrameClock>& clock);

  TopActivitiesType _type;
  std::string _prefix;
  Gtk::Label* _empty = nullptr;
  Gtk::Box* _list = nullptr;
  std::vector<TopActivity> _rows;
  std::map<std::string, Bar> _bars;
  guint _tick = 0;
};

}  // namespace tovra
