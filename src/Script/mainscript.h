#pragma once
// The free-play controller: turns the log at a fixed step, keeps a column of
// knives-left marks laid out and makes a knife on every tap, with no stages,
// no counting and no end. restart() goes back to the game's first scene.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class mainscript : public vt::Component {
  VT_COMPONENT(mainscript)

  vt::Vec3 spawnPosition;
  vt::EntityRef blcpre;    // template of a knives-left mark
  vt::EntityRef blcknif;   // parent of the marks
  std::vector<int> stage;  // entry 0: marks in the column
  int sta = 1;
  int scr = 0;

  // The controller; set on its first frame.
  static inline vt::Ref<mainscript> instance;

  vt::EntityRef playscrn;
  vt::EntityRef gameovrscrn;
  vt::EntityRef win;
  float speed = 0;           // the log's counter-clockwise turn per frame, in degrees
  vt::EntityRef kinfepre;    // template of the knife
  vt::EntityRef obstical;    // the log
  vt::EntityRef kifeperent;  // parent of new knives

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Loads the game's first scene.
  void restart();
};
