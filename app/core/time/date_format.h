// Fixed-pattern date formatting with en-US names, whatever the interface language.
//
// Pattern letters (ICU style; a run of the same letter is one field, its length picks the form):
//   y     year: "y" as is, "yy" last two digits, "yyyy" padded to four
//   M L   month: "M" 3, "MM" 03, "MMM" Mar, "MMMM" March, "MMMMM" M
//   d     day of month: "d" 5, "dd" 05
//   E c   weekday: "E".."EEE" Tue, "EEEE" Tuesday, "EEEEE" T
//   a     AM / PM
//   H     hour 0-23     h  hour 1-12     k  hour 1-24     K  hour 0-11
//   m s   minute, second (padded to the run's length)
//   S     fraction of the second, as many digits as the run
//   G     era: AD / BC
// Text in single quotes is copied as is; two single quotes give one. Any other character, and any
// letter not listed, is copied as is.
//
// A pattern that is exactly one of the en-US skeletons ("jm", "MMMEd", "E", "yMMMd", ...) is replaced
// by the pattern the en-US locale gives for it, so "jm" formats as "h:mm a" and "E" as "EEE".
//
// The value is formatted in its own zone: local fields for a local DateTime, UTC fields for UTC.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/core/time/date_time.h"

namespace tovra {

class DateFormat {
 public:
  explicit DateFormat(std::string_view pattern);

  std::string format(const DateTime& value) const;
  // The pattern in use (after a skeleton was resolved).
  const std::string& pattern() const noexcept { return _pattern; }

 private:
  struct Part {
    char letter = 0;  // 0 for literal text
    int width = 0;
    std::string text;
  };
  std::string _pattern;
  std::vector<Part> _parts;
};

}  // namespace tovra
