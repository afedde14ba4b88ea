// IntegrationAccount: one connected account of a multi-account integration (a multiAccount catalogue row).
// Its id keys the account's tokens; the list of a store is kept as JSON in the preferences.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "app/core/time/date_time.h"

namespace tovra {

struct IntegrationAccount {
  std::string id;           // a random UUID made when the account was added
  std::string provider;     // the prefix of the store holding it: its integration's provider id
  std::string displayName;  // the e-mail address the identity service reported
  DateTime connectedAt;     // local

  // {"id", "provider", "displayName", "connectedAt"} in this order; connectedAt as local ISO-8601.
  nlohmann::ordered_json toJson() const;
  // Throws std::invalid_argument when a member is missing, not text, or connectedAt does not parse.
  static IntegrationAccount fromJson(const nlohmann::json& json);

  friend bool operator==(const IntegrationAccount&, const IntegrationAccount&) = default;
};

}  // namespace tovra
