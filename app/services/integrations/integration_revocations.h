// IntegrationRevocations: the broadcast of credentials a service forgot because the outside service
// refused them (a revoked grant). The import and calendar services publish; the connection and account
// notifiers listen, so every screen stops showing a connection that is gone.
#pragma once

#include <optional>
#include <string>

#include "app/core/async/stream.h"

namespace tovra {

struct IntegrationRevocation {
  std::string providerId;                // the catalogue row's
  std::optional<std::string> accountId;  // for the multi-account integrations
};

class IntegrationRevocations {
 public:
  // Listeners hear of it before this returns.
  void publish(const IntegrationRevocation& revocation) { _events.add(revocation); }
  [[nodiscard]] Stream<IntegrationRevocation>::Subscription listen(std::function<void(const IntegrationRevocation&)> fn) {
    return _events.listen(std::move(fn));
  }

 private:
  Stream<IntegrationRevocation> _events;
};

}  // namespace tovra
