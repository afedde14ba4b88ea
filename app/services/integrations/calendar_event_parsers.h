// What the calendars' event parsers share: the error of an item that lacks a time the event needs (the
// service's whole day fails with it) and the reads of a JSON event item.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "app/core/time/date_time.h"

namespace tovra {

class CalendarEventFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The object member `key` of `item`, else an empty object.
const nlohmann::json& eventJsonObject(const nlohmann::json& item, const char* key);
std::optional<std::string> eventJsonText(const nlohmann::json& item, const char* key);
// The text member `key`; throws CalendarEventFormatError("event without <what>") when it is missing.
std::string requiredEventText(const nlohmann::json& item, const char* key, const char* what);
// A four-digit-year date or time; throws CalendarEventFormatError("unreadable <what>").
DateTime parsedEventTime(const std::string& text, const char* what);
// The local midnight of the date `text` names.
DateTime localMidnightOfEventDate(const std::string& text, const char* what);

}  // namespace tovra
