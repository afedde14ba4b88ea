#include "app/providers/engine_binding.h"

#include <stdexcept>
#include <utility>

namespace tovra {
namespace {
std::shared_ptr<BinaryMessenger>& bound() {
  static std::shared_ptr<BinaryMessenger> messenger;
  return messenger;
}
}  // namespace

void EngineBinding::bind(std::shared_ptr<BinaryMessenger> messenger) { bound() = std::move(messenger); }

std::shared_ptr<BinaryMessenger> EngineBinding::messenger() {
  if (!bound()) throw std::logic_error("The engine is not bound yet.");
  return bound();
}

bool EngineBinding::isBound() { return bound() != nullptr; }

}  // namespace tovra
