#include "app/platform/state/provider_element.h"

#include <algorithm>

#include "app/core/async/main_loop.h"
#include "app/core/async/ui_thread.h"
#include "app/core/log/app_logger.h"
#include "app/core/log/error_text.h"
#include "app/platform/state/provider_error.h"
#include "app/platform/state/provider_subscription.h"
#include "app/platform/state/ref.h"

namespace tovra::detail {
namespace {

constexpr const char* kTag = "ProviderContainer";
// A body that keeps invalidating itself while it runs would otherwise loop for ever.
constexpr int kMaxRebuildsPerRead = 100;

}  // namespace

// ---- ContainerCore ----

ContainerCore::ContainerCore(std::vector<Override> overrides, RetryPolicy defaultRetry)
    : _defaultRetry(defaultRetry ? std::move(defaultRetry) : RetryPolicy(noRetry)) {
  for (auto& o : overrides) {
    const void* target = o.target();
    std::string name = o.name();
    if (!_overrides.emplace(target, std::move(o)).second)
      throw std::invalid_argument("ProviderContainer: " + name + " is overridden twice");
  }
}

ContainerCore::~ContainerCore() { disposeAll(); }

std::size_t ContainerCore::KeyHash::operator()(const DefinitionPtr& d) const {
  if (!d->familyKey) return std::hash<const void*>{}(d.get());
  return std::hash<const void*>{}(d->familyKey->family.get()) * 31 + d->familyKey->argumentHash();
}

bool ContainerCore::KeyEqual::operator()(const DefinitionPtr& a, const DefinitionPtr& b) const {
  if (a == b) return true;
  if (!a->familyKey || !b->familyKey) return false;
  return a->familyKey->family == b->familyKey->family && a->familyKey->sameArgument(*b->familyKey);
}

ElementBase* ContainerCore::find(const DefinitionPtr& definition) const {
  auto it = _elements.find(definition);
  return it == _elements.end() ? nullptr : it->second.get();
}

ElementBase& ContainerCore::elementFor(const DefinitionPtr& definition) {
  if (auto* existing = find(definition)) return *existing;
  TOVRA_ASSERT_UI_THREAD();
  if (_disposed) throw ProviderDisposedError("The provider container was disposed; cannot read " +
                                             definition->displayName());
  DefinitionPtr effective = definition;
  if (auto o = _overrides.find(definition->overrideTarget()); o != _overrides.end())
    effective = o->second.apply(definition);
  auto element = effective->createElement(*this, effective);
  ElementBase* raw = element.get();
  raw->_key = definition;
  _elements.emplace(definition, std::move(element));
  _creationOrder.push_back(raw);
  if (raw->definition().options.autoDispose) scheduleDisposeCheck(raw);
  return *raw;
}

void ContainerCore::schedule(ElementBase* element) {
  if (element->_scheduled) return;
  element->_scheduled = true;
  _scheduled.push_back(element);
}

void ContainerCore::unschedule(ElementBase* element) {
  if (!element->_scheduled) return;
  element->_scheduled = false;
  std::erase(_scheduled, element);
}

void ContainerCore::_flush() {
  if (_flushing || _disposed) return;
  _flushing = true;
  while (!_scheduled.empty()) {
    ElementBase* element = _scheduled.front();
    _scheduled.pop_front();
    element->_scheduled = false;
    if (!element->isActive()) continue;
    try {
      element->ensureFresh();  // what this changes joins the queue (_flushing stops recursion)
    } catch (const std::exception& e) {
      AppLogger::warning(kTag, "Could not refresh " + element->definition().displayName(), e.what());
    } catch (...) {
      AppLogger::warning(kTag, "Could not refresh " + element->definition().displayName(), "unknown error");
    }
  }
  _flushing = false;
}

void ContainerCore::scheduleDisposeCheck(ElementBase* element) {
  if (_disposed) return;
  _disposeChecks.insert(element);
  if (_disposeCheckPosted) return;
  _disposeCheckPosted = true;
  std::weak_ptr<ContainerCore> weak = weak_from_this();
  postToMain([weak] {
    if (auto core = weak.lock()) core->_runDisposeChecks();
  });
}

void ContainerCore::_runDisposeChecks() {
  _disposeCheckPosted = false;
  Batch batch(*this);
  while (!_disposeChecks.empty() && !_disposed) {
    ElementBase* element = *_disposeChecks.begin();
    _disposeChecks.erase(_disposeChecks.begin());
    if (element->definition().options.autoDispose && !element->hasListenersOrDependents()) _dispose(element);
  }
}

void ContainerCore::_dispose(ElementBase* element) {
  element->_disposeForGood();
  unschedule(element);
  _disposeChecks.erase(element);
  std::erase(_creationOrder, element);
  DefinitionPtr key = element->_key;
  _elements.erase(key);
}

void ContainerCore::disposeAll() {
  if (_disposed) return;
  _disposed = true;
  // Watchers first, so a disposal callback never finds what it used already gone; newest first.
  while (!_creationOrder.empty()) {
    auto it = std::find_if(_creationOrder.rbegin(), _creationOrder.rend(),
                           [](ElementBase* e) { return e->_dependents.empty(); });
    ElementBase* victim = it != _creationOrder.rend() ? *it : _creationOrder.back();
    _dispose(victim);
  }
  _scheduled.clear();
  _disposeChecks.clear();
}

// ---- ElementBase ----

ElementBase::ElementBase(ContainerCore& core, DefinitionPtr definition)
    : _core(core), _definition(std::move(definition)) {}

ElementBase::~ElementBase() = default;

void ElementBase::ensureFresh() {
  if (_building)
    throw ProviderCycleError(_definition->displayName() + " depends on itself");
  if (_status == Status::disposed)
    throw ProviderDisposedError(_definition->displayName() + " was disposed");
  if (_status == Status::clean) return;
  if (_status == Status::check) {
    auto upstream = _upstream;
    for (const auto& edge : upstream) {
      edge.element->ensureFresh();
      if (_status != Status::check) break;  // that one changed: compute again
    }
    if (_status == Status::check) {
      _status = Status::clean;
      return;
    }
  }
  for (int attempt = 0; _status != Status::clean; ++attempt) {
    if (attempt == kMaxRebuildsPerRead)
      throw ProviderCycleError(_definition->displayName() + " keeps invalidating itself while it computes");
    _rebuild();
  }
}

void ElementBase::_rebuild() {
  TOVRA_ASSERT_UI_THREAD();
  _status = Status::clean;
  ++_buildCount;
  _computation = std::make_shared<Computation>(this, _definition->displayName());
  Ref ref(_computation);
  build(ref);
}

void ElementBase::markDirty() {
  if (_status == Status::unbuilt || _status == Status::dirty || _status == Status::disposed) return;
  ContainerCore::Batch batch(_core);
  _status = Status::dirty;
  _endComputation();
  auto dependents = _dependents;
  for (const auto& d : dependents) d.element->_markStale();
  _core.schedule(this);
}

void ElementBase::_markStale() {
  if (_status != Status::clean) return;
  _status = Status::check;
  auto dependents = _dependents;
  for (const auto& d : dependents) d.element->_markStale();
  _core.schedule(this);
}

bool ElementBase::isActive() const {
  if (!_listeners.empty()) return true;
  return std::any_of(_dependents.begin(), _dependents.end(), [](const Edge& e) { return e.element->isActive(); });
}

void ElementBase::watch(ElementBase& upstream, Aspect aspect) {
  if (&upstream == this) throw ProviderCycleError(_definition->displayName() + " depends on itself");
  Edge edge{&upstream, aspect};
  if (std::find(_upstream.begin(), _upstream.end(), edge) != _upstream.end()) return;
  _upstream.push_back(edge);
  upstream._dependents.push_back(Edge{this, aspect});
}

void ElementBase::notifyDependents(Aspect aspect) {
  std::vector<ElementBase*> targets;
  for (const auto& d : _dependents)
    if (d.aspect == aspect) targets.push_back(d.element);
  if (targets.empty()) return;
  ContainerCore::Batch batch(_core);
  for (auto* t : targets) t->markDirty();
}

void ElementBase::_removeDependent(ElementBase* dependent, Aspect aspect) {
  std::erase(_dependents, Edge{dependent, aspect});
  if (_definition->options.autoDispose && !hasListenersOrDependents()) _core.scheduleDisposeCheck(this);
}

void ElementBase::addListener(std::shared_ptr<ListenerBase> listener) {
  listener->element = this;
  _listeners.push_back(std::move(listener));
}

void ElementBase::removeListener(const ListenerBase* listener) {
  auto it = std::find_if(_listeners.begin(), _listeners.end(), [&](const auto& l) { return l.get() == listener; });
  if (it == _listeners.end()) return;
  (*it)->element = nullptr;
  _listeners.erase(it);
  if (_definition->options.autoDispose && !hasListenersOrDependents()) _core.scheduleDisposeCheck(this);
}

void ElementBase::notifyListeners(const void* previous, const void* next) {
  auto listeners = _listeners;
  for (const auto& l : listeners) {
    if (l->element != this) continue;  // removed by an earlier listener
    try {
      l->notify(previous, next);
    } catch (const std::exception& e) {
      AppLogger::error(kTag, "A listener of " + _definition->displayName() + " failed", e.what());
    } catch (...) {
      AppLogger::error(kTag, "A listener of " + _definition->displayName() + " failed", "unknown error");
    }
  }
}

void ElementBase::_endComputation() {
  auto computation = std::exchange(_computation, nullptr);
  if (!computation) return;
  computation->element = nullptr;
  auto callbacks = std::exchange(computation->onDispose, {});
  for (auto it = callbacks.rbegin(); it != callbacks.rend(); ++it) {
    try {
      (*it)();
    } catch (...) {
      AppLogger::error(kTag, "A disposal callback of " + _definition->displayName() + " failed",
                       errorText(std::current_exception()));
    }
  }
  for (auto& l : std::exchange(computation->ownedListeners, {}))
    if (l->element) l->element->removeListener(l.get());
  computationEnded();
  for (const auto& edge : std::exchange(_upstream, {})) edge.element->_removeDependent(this, edge.aspect);
}

void ElementBase::_disposeForGood() {
  _endComputation();
  _status = Status::disposed;
  for (auto& l : std::exchange(_listeners, {})) l->element = nullptr;
  for (const auto& d : std::exchange(_dependents, {})) std::erase(d.element->_upstream, Edge{this, d.aspect});
  disposed();
}

}  // namespace tovra::detail

namespace tovra {

// ---- Ref ----

detail::ElementBase& Ref::_self() const {
  if (!mounted())
    throw ProviderDisposedError(
        (_computation ? _computation->name : std::string("provider")) +
        " was recomputed or disposed; its Ref is no longer usable");
  return *_computation->element;
}

void Ref::invalidateSelf() const {
  TOVRA_ASSERT_UI_THREAD();
  _self().markDirty();
}

void Ref::onDispose(std::function<void()> fn) const {
  if (!mounted()) {
    fn();
    return;
  }
  _computation->onDispose.push_back(std::move(fn));
}

// ---- ProviderSubscription ----

void ProviderSubscription::cancel() {
  auto listener = std::move(_listener);
  if (listener && listener->element) listener->element->removeListener(listener.get());
}

ProviderSubscription detail::keepAlive(ElementBase& element) {
  auto listener = std::make_shared<ListenerBase>();
  element.addListener(listener);
  return ProviderSubscription(std::move(listener));
}

}  // namespace tovra
