#pragma once
// BundleTester: a diagnostic component that downloads one named bundle and shows one named
// object from it.

#include <string>

#include "engine/Behaviour.h"

namespace tb {

class BundleTester : public engine::Behaviour {
 public:
  std::string BundleName = "DemoBundle";
  std::string PrefabName = "DemoPrefab";
  std::string RootPath;
  bool EditorRemote = true;

 protected:
  void Start() override;

 private:
  engine::Coroutine Run();
};

}  // namespace tb
