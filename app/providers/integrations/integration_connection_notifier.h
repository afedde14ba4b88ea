// IntegrationConnectionNotifier<K, Credential>: whether integration K is connected and under which
// account, for every screen; it connects and disconnects for the integrations screens.
//
// The notifier reaches its service through a narrow port, so the provider graph wires any service in.
// connect: connecting, then the service's answer; true reads the label, turns connected and raises the
// app-wide refresh once; false turns disconnected quietly; a throw is logged under "Providers" with the
// catalogue row's message and also ends disconnected. restore (once, at creation) asks only for the stored
// credential. A revocation of K (the service forgot a refused credential) re-checks the service and,
// when it is gone, turns disconnected and refreshes once.
//
// Held by shared_ptr (the provider makes it with make_shared): a revocation's re-check keeps it alive.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/core/async/capture_failure.h"
#include "app/core/async/spawn.h"
#include "app/core/async/task.h"
#include "app/core/log/app_logger.h"
#include "app/platform/state/notifier.h"
#include "app/providers/integrations/integration_connection_state.h"
#include "app/services/integrations/integration_revocations.h"

namespace tovra {

// What a connection notifier needs of its service.
template <typename Credential>
struct ConnectionPort {
  std::function<Task<bool>(Credential)> connect;
  std::function<Task<void>()> disconnect;
  std::function<Task<bool>()> isConnected;  // the stored credential only, no request
  std::function<Task<std::optional<std::string>>()> accountLabel;
};

// For integrations without a credential to hand over (the system asks the user itself).
struct NoCredential {};

template <IntegrationId K, typename Credential = std::string>
class IntegrationConnectionNotifier final
    : public Notifier<ConnectionState<K>>,
      public std::enable_shared_from_this<IntegrationConnectionNotifier<K, Credential>> {
 public:
  using State = ConnectionState<K>;

  // `refresh` raises the app-wide refresh counter. `revocations` may be null.
  IntegrationConnectionNotifier(ConnectionPort<Credential> port, std::function<void()> refresh,
                                IntegrationRevocations* revocations = nullptr)
      : Notifier<State>(State::disconnected()), _port(std::move(port)), _refresh(std::move(refresh)) {
    if (revocations)
      _revoked = revocations->listen([this](const IntegrationRevocation& revocation) {
        if (revocation.providerId != integrationRow(K).providerId) return;
        spawn(_recheck(this->weak_from_this()), "Providers");
      });
  }

  Task<void> restore() {
    std::shared_ptr<IntegrationConnectionNotifier> self = this->shared_from_this();
    Captured<bool> connected = co_await captureFailure(self->_port.isConnected());
    if (!connected.value || !*connected.value) co_return;
    std::optional<std::string> label = co_await self->_label();
    self->setState(State::connected(std::move(label)));
  }

  Task<bool> connect(Credential credential) {
    std::shared_ptr<IntegrationConnectionNotifier> self = this->shared_from_this();
    self->setState(State::connecting());
    Captured<bool> answer = co_await captureFailure(self->_port.connect(std::move(credential)));
    self->_lastConnectFailure = answer.failure;
    if (answer.failure) AppLogger::warning("Providers", integrationRow(K).connectFailedMessage, _failureText(answer.failure));
    if (answer.value && *answer.value) {
      std::optional<std::string> label = co_await self->_label();
      self->setState(State::connected(std::move(label)));
      self->_refresh();
      co_return true;
    }
    self->setState(State::disconnected());
    co_return false;
  }

  // What made the latest connect throw, so a screen can name the cause; none after a success or a refusal.
  const std::exception_ptr& lastConnectFailure() const { return _lastConnectFailure; }

  // A failure of the service reaches the caller and changes nothing.
  Task<void> disconnect() {
    std::shared_ptr<IntegrationConnectionNotifier> self = this->shared_from_this();
    co_await self->_port.disconnect();
    self->setState(State::disconnected());
    self->_refresh();
  }

 private:
  static std::string _failureText(const std::exception_ptr& failure) {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      return e.what();
    } catch (...) {
      return "unknown failure";
    }
  }

  Task<std::optional<std::string>> _label() {
    Captured<std::optional<std::string>> label = co_await captureFailure(_port.accountLabel());
    co_return label.value ? std::move(*label.value) : std::nullopt;
  }

  static Task<void> _recheck(std::weak_ptr<IntegrationConnectionNotifier> weak) {
    std::shared_ptr<IntegrationConnectionNotifier> self = weak.lock();
    if (!self || self->state().status == ConnectionStatus::disconnected) co_return;
    Captured<bool> connected = co_await captureFailure(self->_port.isConnected());
    if (connected.value && *connected.value) co_return;
    if (self->state().status == ConnectionStatus::disconnected) co_return;
    self->setState(State::disconnected());
    self->_refresh();
  }

  ConnectionPort<Credential> _port;
  std::function<void()> _refresh;
  std::exception_ptr _lastConnectFailure;
  Stream<IntegrationRevocation>::Subscription _revoked;
};

}  // namespace tovra
