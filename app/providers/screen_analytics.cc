#include "app/providers/screen_analytics.h"

namespace tovra {

ScreenAnalytics& ScreenAnalytics::current() {
  static ScreenAnalytics analytics;
  return analytics;
}

}  // namespace tovra
