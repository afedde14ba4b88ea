// Errors the provider container raises itself.
#pragma once

#include <stdexcept>
#include <string>

namespace tovra {

// The body of a provider that has no value of its own until a container overrides it.
class UnimplementedError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A provider that (directly or through others) reads itself while it is being computed.
class ProviderCycleError : public std::logic_error {
 public:
  using std::logic_error::logic_error;
};

// A Ref used after its computation was superseded or its provider disposed, a container used after it
// ended, or the awaited value of a provider that was disposed before it arrived.
class ProviderDisposedError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

}  // namespace tovra
