#include "screens/SettingsPanel.h"

#include "engine/GameObject.h"

namespace tb {

void SettingsPanel::Show() { gameObject().SetActive(true); }

void SettingsPanel::Close() {
  gameObject().SetActive(false);
  if (CloseCallback) CloseCallback();
}

}  // namespace tb
