#pragma once
// The broken log spawned at a stage end: three pieces (children 0 to 2, each
// with a body, tagged "CutWood") that fly apart 0.05 s later while the target
// log hides, unless the stage's last knife has failed.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class Cut_Wood : public vt::Component {
  VT_COMPONENT(Cut_Wood)

  // The broken log made last; set when it is created.
  static inline vt::Ref<Cut_Wood> instance;

 private:
  int forceMagnitude_UP = 300;  // upward force on each piece
  int forceMagnitude = 150;     // sideways force on each piece

 public:
  float rotationSpeed = 50;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  // The break: shows the pieces, frees them from the log and flings them apart.
  void WoodFors();

 private:
  void FlyOffStuck(const vt::Entity& e, vt::Vec2 centre);
};
