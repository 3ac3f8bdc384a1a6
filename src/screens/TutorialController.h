#pragma once
// TutorialController: the tutorial overlay (scene "Tutorial", loaded on top of the current
// screen). An intro with a start button, then one page at a time with an OK button; the OK after
// the last page closes it. The short tutorial of a first run and the full one of the options
// panel differ only in their pages.

#include <vector>

#include "engine/Behaviour.h"
#include "engine/Object.h"
#include "engine/Prefab.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

namespace tb {

class TutorialController : public engine::Behaviour {
 public:
  static constexpr const char* kScene = "Tutorial";
  // 1: the short tutorial; 0: the full one. Set by LoadTutorial.
  static int Mini;

  engine::Handle<engine::GameObject> Background1, Background2, StartButton, OkButton, CreditsArrow,
      Bonus;
  // Parent of the page shown.
  engine::Handle<engine::Transform> Canvas;
  std::vector<engine::Prefab> PagePrefabs, MiniPagePrefabs;
  int TutorialStage = 0;
  engine::Handle<engine::GameObject> Page;

  // Opens the overlay and marks the tutorial as offered ("tutorial" = 1, saved locally).
  static void LoadTutorial(int mini);
  // True while the overlay's scene is loaded.
  static bool IsOpen();

  void Show();
  void StartPressed();
  void OkPressed();
  void ExitPressed();
  // Pages of the tutorial being shown.
  const std::vector<engine::Prefab>& Pages() const { return Mini ? MiniPagePrefabs : PagePrefabs; }

 protected:
  void OnEnable() override;
  void Update() override;

 private:
  void MoveToStage();
  void Close();
};

}  // namespace tb
