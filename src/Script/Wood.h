#pragma once
// The target log of a level. It counts the knives that land in it, ends each
// stage on the stage's last knife (removing the stuck knives and laying out the
// next stage 2 s later, or raising Level_Win after the last stage), and spawns
// the broken log at every stage end.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"
#include "platform/physics/ParticleSystem.h"

class Wood : public vt::Component {
  VT_COMPONENT(Wood)

  std::vector<vt::EntityRef> WoodList;  // what has touched the log since the last stage change

  // The log of the live level; set on its first frame.
  static inline vt::Ref<Wood> instance;

  vt::Ref<vt::ParticleSystem> particleSystem1;  // played at every contact with the log
  bool cut_Wood = false;
  bool Level_Win = false;  // the level's last stage is cleared

  void Start() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const vt::Collision2D& collision) override;

  // The log's appear animation (as the stage controller's).
  void woodAnim();

 private:
  // Lays out the current stage: appear animation and knives-left column.
  void CreateStage();
  void SpawnBrokenLog();
};
