// The engine the app library was started in: its messenger, bound once at start-up, for the providers
// that talk to the runner over channels (the window channel).
#pragma once

#include <memory>

#include "engine/binary_messenger.h"

namespace tovra {

class EngineBinding {
 public:
  EngineBinding() = delete;

  // Binding again (start-up does) replaces the messenger; nullptr unbinds.
  static void bind(std::shared_ptr<BinaryMessenger> messenger);
  // Throws std::logic_error before the engine is bound.
  static std::shared_ptr<BinaryMessenger> messenger();
  static bool isBound();
};

}  // namespace tovra
