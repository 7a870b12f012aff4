#pragma once
// The stage and throw controller of one level, on the level template. It holds
// the level's design (knives per stage, the log's step per frame and its
// direction), turns the target log every frame, lays out the knives-left
// column of the current stage, makes the ready knife each time the previous
// one has landed, and starts the win one second after the log reports the
// last stage cleared.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"

class LevelScript : public vt::Component {
  VT_COMPONENT(LevelScript)

  // The controller of the live level; set on its first frame.
  static inline vt::Ref<LevelScript> instance;

  std::vector<int> stage;                   // knives per stage, in stage order
  std::vector<vt::EntityRef> CreatedKnife;  // the knives-left marks of this stage, top first
  int LiveStag = 0;                         // index of the current stage
  int LiveStagKnife = 0;
  vt::EntityRef blcpre;      // template of a knives-left mark
  vt::EntityRef blcknif;     // parent of the marks
  vt::EntityRef kinfepre;    // template of the throwable knife
  vt::EntityRef obstical;    // the target log
  vt::EntityRef kifeperent;  // the throw point, parent of the ready knife
  vt::EntityRef cutWoodpre;  // template of the broken log
  float speed = 0;           // the log's turn per frame, in degrees
  bool left = false;         // turn counter-clockwise
  bool right = false;        // turn clockwise
  bool destorykif = false;   // the log is to remove the knives stuck in it
  bool OnMoush = false;      // between stages: no ready knife is made
  bool kinfColled = false;   // a knife is out: no ready knife is made

 private:
  vt::EntityRef readyKnife;  // the latest ready knife
  bool winScheduled_ = false;

 public:
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // The log's appear animation: from 0.7 up to 1.1 and back to 1.
  void woodAnim();
  // The win: sound, win panel (the live level goes), celebration effects.
  void DelayedLevelWin();

  // Lays out the knives-left column of the current stage in the knife skin in use.
  void LayOutColumn();
  // The appear animation on any log.
  static void AppearAnimation(vt::Entity* log);
  static constexpr float kAppearFrom = 0.7f;  // the scale a log appears at

 private:
  void CreateStage();
  void MakeReadyKnife();
};
