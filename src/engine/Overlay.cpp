/*
 * Forwards overlay registration to the current engine's internals; when there is no current
 * engine, both calls do nothing.
 */
#include "engine/Overlay.h"

#include "engine/Engine.h"
#include "engine/detail/EngineInternals.h"

namespace engine {

void Overlay::Add(Overlay* overlay) {
  if (Engine* e = Engine::TryCurrent()) detail::EngineInternals::Register(*e, overlay);
}

void Overlay::Remove(Overlay* overlay) {
  if (Engine* e = Engine::TryCurrent()) detail::EngineInternals::Unregister(*e, overlay);
}

}  // namespace engine
