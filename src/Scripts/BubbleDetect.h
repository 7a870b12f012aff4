#pragma once
// The bubble gun's emitter: every bubble that hits a body part of the target
// lowers the level bar a little, every 50th pays a coin, and the bubble that
// empties the bar wins the level.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"

class FireMouse;
class UIManage;

class BubbleDetect : public vt::Component {
  VT_COMPONENT(BubbleDetect)

  vt::EntityRef Slider;          // the level bar
  vt::Ref<FireMouse> fireMouse;
  vt::Ref<UIManage> uIManage;
  int cnt = 0;                   // bubble hits on body parts
  vt::EntityRef target;          // the target, "Player"
  bool Iscoin = true;

  void Start() override;
  void OnParticleCollision(vt::Entity& other) override;
};
