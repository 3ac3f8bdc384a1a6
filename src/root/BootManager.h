#pragma once
// BootManager: the boot screen. Loads "MainMenu" in the background and shows the progress on a
// loading bar.

#include <memory>
#include <string>

#include "engine/Behaviour.h"
#include "engine/MathTypes.h"
#include "engine/Object.h"

namespace engine {
class AsyncOperation;
class RectTransform;
}  // namespace engine

namespace tb {

class BootManager : public engine::Behaviour {
 public:
  engine::Handle<engine::RectTransform> LoadingBar;
  // The scene the boot screen leads to.
  std::string NextScene = "MainMenu";

 protected:
  void Start() override;

 private:
  engine::Coroutine LoadSequence();
  engine::Rect originalRect_;
};

}  // namespace tb
