// PullOutcome: how a pull of remote changes ended. Only a pull that ran to its end changed the store in
// a way the screens should hear about; a skipped pull asked nothing, a failed one wrote nothing.
#pragma once

#include <string>
#include <utility>

namespace tovra {

struct PullOutcome {
  enum class Kind { pulled, skipped, failed };

  Kind kind = Kind::pulled;
  // Why it was skipped or failed: "nobody signed in", "no target", "no credential", "no response",
  // "status 503". Never a URL, a token or a body.
  std::string reason;

  static PullOutcome pulled() { return {Kind::pulled, {}}; }
  static PullOutcome skipped(std::string why) { return {Kind::skipped, std::move(why)}; }
  static PullOutcome failed(std::string why) { return {Kind::failed, std::move(why)}; }

  friend bool operator==(const PullOutcome&, const PullOutcome&) = default;
};

}  // namespace tovra
