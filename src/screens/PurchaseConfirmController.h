#pragma once
// PurchaseConfirmController: "Buy for ...?" before a pack is bought. One of three panels shows
// the amount (credits, standard or elite powerups); confirm runs the buyer's action.

#include <array>
#include <functional>
#include <string>

#include "engine/Behaviour.h"
#include "engine/GameObject.h"
#include "engine/Object.h"

namespace engine {
class GameObject;
class Text;
}  // namespace engine

namespace tb {

class PurchaseConfirmController : public engine::Behaviour {
 public:
  // [0] credits, [1] standard, [2] elite.
  std::array<engine::Handle<engine::Text>, 3> AmountText;
  engine::Handle<engine::Text> CostText;
  std::array<engine::Handle<engine::GameObject>, 3> Panels;

  // `type` "credits", "elite", anything else: standard (priced in coins).
  void Init(const std::string& type, int32_t amount, const std::string& cost);
  void SetConfirmCallback(std::function<void()> callback) {
    _ConfirmCallback = std::move(callback);
  }
  void SetDenyCallback(std::function<void()> callback) { _DenyCallback = std::move(callback); }
  void Show() { gameObject().SetActive(true); }
  bool Showing() const { return gameObject().activeSelf(); }

  void ConfirmPressed();
  void ClosePressed();

 private:
  std::function<void()> _ConfirmCallback;
  std::function<void()> _DenyCallback;
};

}  // namespace tb
