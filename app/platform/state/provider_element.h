// The container's graph (internal): one element per provider in a container, holding its value, the
// providers it watches, the ones watching it, its listeners and its disposal callbacks.
//
// Freshness. An element is unbuilt, clean, possibly stale ("check": something upstream was invalidated,
// its value may or may not change) or dirty (invalidated, or a watched value changed). Invalidation runs
// the disposal callbacks at once and marks everything downstream possibly stale; nothing is computed yet.
// A read brings an element up to date, first refreshing what it watches, so it never sees a mix of old
// and new inputs and computes at most once per change. At the end of each outermost operation (a state
// assignment, an invalidation, a read, an async result) the container refreshes every stale element that
// somebody listens to, directly or through watchers, so listeners hear of changes before that operation
// returns; the rest wait for their next read.
//
// Everything here runs on the UI thread.
#pragma once

#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "app/platform/state/provider_definition.h"
#include "app/platform/state/value_equality.h"

namespace tovra {

class Ref;

namespace detail {

class ElementBase;

// One run of a provider's body. Refs point here; once the run is superseded (invalidation, a watched
// change) or the provider disposed, `element` is null and the Ref is dead.
struct Computation {
  Computation(ElementBase* element, std::string name) : element(element), name(std::move(name)) {}
  ElementBase* element;
  std::string name;
  std::vector<std::function<void()>> onDispose;
  std::vector<std::shared_ptr<struct ListenerBase>> ownedListeners;  // ref.listen subscriptions
};

// A listener on an element; `element` is null once removed or once the element is gone.
struct ListenerBase {
  virtual ~ListenerBase() = default;
  // previous and next point to the element's value type.
  virtual void notify(const void* previous, const void* next) {}
  ElementBase* element = nullptr;
};

template <typename V>
struct Listener final : ListenerBase {
  explicit Listener(std::function<void(const V&, const V&)> fn) : fn(std::move(fn)) {}
  void notify(const void* previous, const void* next) override {
    fn(*static_cast<const V*>(previous), *static_cast<const V*>(next));
  }
  std::function<void(const V&, const V&)> fn;
};

class ContainerCore : public std::enable_shared_from_this<ContainerCore> {
 public:
  ContainerCore(std::vector<Override> overrides, RetryPolicy defaultRetry);
  ~ContainerCore();
  ContainerCore(const ContainerCore&) = delete;
  ContainerCore& operator=(const ContainerCore&) = delete;

  // The element of a provider, created (with any override applied) on first use.
  ElementBase& elementFor(const DefinitionPtr& definition);
  ElementBase* find(const DefinitionPtr& definition) const;
  const RetryPolicy& defaultRetry() const { return _defaultRetry; }

  // Disposes every element, watchers before what they watch. Afterwards the container refuses use.
  void disposeAll();

  // Groups changes; the outermost batch refreshes the listened-to elements that became stale.
  class Batch {
   public:
    explicit Batch(ContainerCore& core) : _core(core) { ++_core._batchDepth; }
    ~Batch() {
      if (--_core._batchDepth == 0) _core._flush();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    ContainerCore& _core;
  };

  void schedule(ElementBase* element);
  void unschedule(ElementBase* element);
  void scheduleDisposeCheck(ElementBase* element);

 private:
  struct KeyHash {
    std::size_t operator()(const DefinitionPtr& d) const;
  };
  struct KeyEqual {
    bool operator()(const DefinitionPtr& a, const DefinitionPtr& b) const;
  };
  void _flush();
  void _runDisposeChecks();
  void _dispose(ElementBase* element);

  std::unordered_map<const void*, Override> _overrides;
  RetryPolicy _defaultRetry;
  std::unordered_map<DefinitionPtr, std::unique_ptr<ElementBase>, KeyHash, KeyEqual> _elements;
  std::vector<ElementBase*> _creationOrder;
  std::deque<ElementBase*> _scheduled;
  std::unordered_set<ElementBase*> _disposeChecks;
  int _batchDepth = 0;
  bool _flushing = false;
  bool _disposeCheckPosted = false;
  bool _disposed = false;
};

class ElementBase {
 public:
  ElementBase(ContainerCore& core, DefinitionPtr definition);
  virtual ~ElementBase();
  ElementBase(const ElementBase&) = delete;
  ElementBase& operator=(const ElementBase&) = delete;

  const ProviderDefinition& definition() const { return *_definition; }
  const DefinitionPtr& definitionPtr() const { return _definition; }
  ContainerCore& core() const { return _core; }
  const std::shared_ptr<Computation>& computation() const { return _computation; }

  // Brings the value up to date (see the top of this file). Throws ProviderCycleError.
  void ensureFresh();
  // Invalidates: ends the current computation (disposal callbacks run now) and marks watchers stale.
  void markDirty();
  // Somebody listens, directly or through the elements watching this one.
  bool isActive() const;
  bool hasListenersOrDependents() const { return !_listeners.empty() || !_dependents.empty(); }

  // `this` watches `upstream` for the rest of its current computation.
  void watch(ElementBase& upstream, Aspect aspect);
  // What `aspect` of this element showed has changed: its watchers of that aspect are invalidated.
  void notifyDependents(Aspect aspect);

  void addListener(std::shared_ptr<ListenerBase> listener);
  void removeListener(const ListenerBase* listener);

 protected:
  // Starts a computation: runs the body (its synchronous part) and publishes what it gives.
  virtual void build(Ref& ref) = 0;
  // The current computation ended (invalidation or disposal), after its disposal callbacks ran.
  virtual void computationEnded() {}
  // The element is going away for good.
  virtual void disposed() {}

  bool isFirstBuild() const { return _buildCount == 1; }
  // Runs a synchronous body: reading this provider meanwhile is a cycle. (An async body reading itself
  // just sees it loading; listeners told of the result may read it freely.)
  template <typename F>
  decltype(auto) runBody(F&& body) {
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{_building};
    _building = true;
    return body();
  }
  void notifyListeners(const void* previous, const void* next);

 private:
  friend class ContainerCore;
  enum class Status { unbuilt, clean, check, dirty, disposed };
  struct Edge {
    ElementBase* element;
    Aspect aspect;
    bool operator==(const Edge&) const = default;
  };

  void _markStale();
  void _rebuild();
  void _endComputation();
  void _disposeForGood();
  void _removeDependent(ElementBase* dependent, Aspect aspect);

  ContainerCore& _core;
  DefinitionPtr _definition;  // with any override applied
  DefinitionPtr _key;         // as the provider was asked for: the container's key
  Status _status = Status::unbuilt;
  bool _building = false;
  bool _scheduled = false;
  std::uint64_t _buildCount = 0;
  std::shared_ptr<Computation> _computation;
  std::vector<Edge> _upstream;    // what the current computation watches
  std::vector<Edge> _dependents;  // who watches this
  std::vector<std::shared_ptr<ListenerBase>> _listeners;
};

// An element with a value of type V: the provider's value, its notifier's state, or its AsyncValue.
template <typename V>
class ValueElement : public ElementBase {
 public:
  using ElementBase::ElementBase;

  // The value after ensureFresh(); rethrows the error of a body that failed.
  const V& value() const {
    if (_error) std::rethrow_exception(_error);
    return *_value;
  }
  bool hasValue() const { return _value.has_value(); }

 protected:
  // Stores a new value; when it differs from the old one, invalidates the watchers and tells the
  // listeners. The first value tells nobody: nobody could have listened yet.
  void publish(V next) {
    ContainerCore::Batch batch(core());
    if (!_value) {
      _value.emplace(std::move(next));
      if (std::exchange(_error, nullptr)) notifyDependents(Aspect::value);
      return;
    }
    if (!_error && sameValue(*_value, next)) return;
    _error = nullptr;
    V previous = std::exchange(*_value, std::move(next));
    notifyDependents(Aspect::value);
    V current = *_value;  // listeners may change the value again
    notifyListeners(&previous, &current);
  }
  // A body that threw: readers get the error; watchers compute again; listeners hear nothing.
  void publishError(std::exception_ptr error) {
    ContainerCore::Batch batch(core());
    bool hadSomething = _value.has_value() || _error;
    _error = std::move(error);
    if (hadSomething) notifyDependents(Aspect::value);
  }
  const std::optional<V>& storedValue() const { return _value; }

 private:
  std::optional<V> _value;
  std::exception_ptr _error;
};

}  // namespace detail
}  // namespace tovra
