#include "app/core/time/date_format.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>

namespace tovra {
namespace {

constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};
constexpr const char* kShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
// Index 1 = Monday .. 7 = Sunday, as DateTime::weekday.
constexpr const char* kWeekdays[] = {"", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
constexpr const char* kShortWeekdays[] = {"", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

// The en-US patterns of the common skeletons.
constexpr std::pair<std::string_view, std::string_view> kSkeletons[] = {
    {"d", "d"},
    {"E", "EEE"},
    {"EEEE", "EEEE"},
    {"LLL", "LLL"},
    {"LLLL", "LLLL"},
    {"M", "L"},
    {"Md", "M/d"},
    {"MEd", "EEE, M/d"},
    {"MMM", "LLL"},
    {"MMMd", "MMM d"},
    {"MMMEd", "EEE, MMM d"},
    {"MMMM", "LLLL"},
    {"MMMMd", "MMMM d"},
    {"MMMMEEEEd", "EEEE, MMMM d"},
    {"y", "y"},
    {"yM", "M/y"},
    {"yMd", "M/d/y"},
    {"yMEd", "EEE, M/d/y"},
    {"yMMM", "MMM y"},
    {"yMMMd", "MMM d, y"},
    {"yMMMEd", "EEE, MMM d, y"},
    {"yMMMM", "MMMM y"},
    {"yMMMMd", "MMMM d, y"},
    {"yMMMMEEEEd", "EEEE, MMMM d, y"},
    {"H", "HH"},
    {"Hm", "HH:mm"},
    {"Hms", "HH:mm:ss"},
    {"j", "h a"},
    {"jm", "h:mm a"},
    {"jms", "h:mm:ss a"},
    {"m", "m"},
    {"ms", "mm:ss"},
    {"s", "s"},
};

constexpr std::string_view kFieldLetters = "yMLdEcaHhkKmsSG";

bool isFieldLetter(char c) { return kFieldLetters.find(c) != std::string_view::npos; }

std::string padded(long long value, int width) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%0*lld", width, value);
  return buf;
}

std::string formatField(char letter, int width, const CivilFields& f) {
  switch (letter) {
    case 'y': {
      const long long year = std::llabs(f.year);
      return width == 2 ? padded(year % 100, 2) : padded(year, width);
    }
    case 'M':
    case 'L':
      if (width >= 5) return std::string(1, kMonths[f.month - 1][0]);
      if (width == 4) return kMonths[f.month - 1];
      if (width == 3) return kShortMonths[f.month - 1];
      return padded(f.month, width);
    case 'd':
      return padded(f.day, width);
    case 'E':
    case 'c':
      if (width >= 5) return std::string(1, kWeekdays[f.weekday][0]);
      if (width == 4) return kWeekdays[f.weekday];
      return kShortWeekdays[f.weekday];
    case 'a':
      return f.hour < 12 ? "AM" : "PM";
    case 'H':
      return padded(f.hour, width);
    case 'h':
      return padded(f.hour % 12 == 0 ? 12 : f.hour % 12, width);
    case 'k':
      return padded(f.hour == 0 ? 24 : f.hour, width);
    case 'K':
      return padded(f.hour % 12, width);
    case 'm':
      return padded(f.minute, width);
    case 's':
      return padded(f.second, width);
    case 'S': {
      std::string digits = padded(f.millisecond * 1000 + f.microsecond, 6);
      digits.resize(static_cast<size_t>(width), '0');
      return digits;
    }
    case 'G':
      return f.year > 0 ? "AD" : "BC";
    default:
      return {};
  }
}

}  // namespace

DateFormat::DateFormat(std::string_view pattern) : _pattern(pattern) {
  for (const auto& [skeleton, resolved] : kSkeletons) {
    if (pattern == skeleton) {
      _pattern = std::string(resolved);
      break;
    }
  }

  const std::string& p = _pattern;
  auto appendLiteral = [this](std::string_view text) {
    if (text.empty()) return;
    if (_parts.empty() || _parts.back().letter != 0) _parts.push_back(Part{});
    _parts.back().text += text;
  };
  for (size_t i = 0; i < p.size();) {
    const char c = p[i];
    if (c == '\'') {
      if (i + 1 < p.size() && p[i + 1] == '\'') {  // '' outside quotes
        appendLiteral("'");
        i += 2;
        continue;
      }
      std::string quoted;
      size_t j = i + 1;
      for (; j < p.size(); ++j) {
        if (p[j] != '\'') {
          quoted += p[j];
        } else if (j + 1 < p.size() && p[j + 1] == '\'') {  // '' inside quotes
          quoted += '\'';
          ++j;
        } else {
          break;
        }
      }
      appendLiteral(quoted);
      i = j + 1;  // past the closing quote (or the end when it is missing)
      continue;
    }
    if (isFieldLetter(c)) {
      size_t j = i;
      while (j < p.size() && p[j] == c) ++j;
      _parts.push_back(Part{c, static_cast<int>(j - i), {}});
      i = j;
      continue;
    }
    appendLiteral(std::string_view(&p[i], 1));
    ++i;
  }
}

std::string DateFormat::format(const DateTime& value) const {
  const CivilFields f = value.fields();
  std::string out;
  for (const Part& part : _parts) out += part.letter == 0 ? part.text : formatField(part.letter, part.width, f);
  return out;
}

}  // namespace tovra
