#pragma once
// The weapon range plays by itself (--bot): it starts the game, uses the
// selected weapon on the target as a player would (press, hold, release at a
// spot chosen from the target's aim point), and presses Retry after each win.
// On a first run it buys weapon 0 in the store, which opens play.
#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace vt {

class SandboxBot : public EngineSystem {
 public:
  // Runs after the input script and before the UI, so the UI sees its presses.
  static constexpr int kOrder = 5;

  void input() override;

  // How the selected weapon is used: how long a press is held and the pause after it.
  struct Grip {
    float hold = 0.04f;
    float gap = 0.2f;
  };
  static Grip gripFor(int weapon);
  // Where to press for a weapon, given the aim point: beside the target for what
  // flies or fires at it, above it for the bombs that drop onto it.
  static Vec2 pressPoint(int weapon, Vec2 aim, int side);

 private:
  void play();
  void press(Vec2 world);
  void release();
  Vec2 screenOf(Vec2 world) const;
  bool usable(Vec2 world) const;

  Handle scene_{};        // the game screen component of the scene being played
  double sceneStart_ = 0;
  double nextPress_ = 0;
  double releaseAt_ = 0;
  double nextClick_ = 0;
  double wonAt_ = -1;
  bool held_ = false;
  bool storeOpen_ = false;  // the bot opened the store and has yet to tap a box
  int side_ = -1;         // -1: presses left of the target, +1: right of it
};

}  // namespace vt
