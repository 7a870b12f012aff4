#pragma once
// Marks a level as a boss level (its log has its own drawing in the level data)
// and pays its apple bonus once, when the level's last stage is cleared. It
// sits on the level template, beside the stage controller.
#include "platform/core/Component.h"
#include "platform/core/Object.h"

class BossLog : public vt::Component {
  VT_COMPONENT(BossLog)

  // The boss of the live level, or none in an ordinary level.
  static inline vt::Ref<BossLog> instance;

  int bonus = 0;  // apples added to the stored count when the level is cleared

  void Awake() override;
  void OnDestroy() override;
  void Update() override;

  bool paid() const { return paid_; }

 private:
  bool paid_ = false;
};
