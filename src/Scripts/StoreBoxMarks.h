#pragma once
// Marks on the store's item boxes: the box of the weapon in use shows its
// "Equipped" frame (the box's child named so), and a box tapped without enough
// coins shakes while a "not enough coins" note shows for a moment. Visual only:
// the purchase rule is the home panel's. It sits on the store panel.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

class StoreBoxMarks : public vt::Component {
  VT_COMPONENT(StoreBoxMarks)

  static inline StoreBoxMarks* Instance = nullptr;

  std::vector<vt::EntityRef> ItemBox;  // box i belongs to weapon i (as the home panel's list)
  vt::EntityRef NoCoins;               // the "not enough coins" note
  float noteTime = 1.2f;               // seconds the note stays
  float shakeTime = 0.4f;              // seconds a refused box shakes

  // A purchase of weapon `index` was turned down for want of coins.
  void Refuse(int index);

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void captureRest();

  float note_ = 0;
  float shake_ = 0;
  int shaking_ = -1;
  std::vector<vt::Vec3> rest_;
};
