#pragma once
// The knife game's bot (--bot): plays by itself as a player would. It throws
// the ready knife only when the spot it will hit is free of stuck knives and
// obstacles (predicted from the log's angle, its turn per frame and the
// knife's flight), presses the next-level button after a win (restart after a
// game over, play on the home screen), and closes a test ad through its close
// button once that shows. It writes "Knife bot won level N" and "Knife bot lost
// level N" to the log as levels end.
#include <string>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

class LevelScript;
class kinfe;

namespace vt {

class KnifeBot : public EngineSystem {
 public:
  // Before the UI (10) and the ad overlay (20) read this frame's press.
  static constexpr int kOrder = 5;

  void input() override;

  // A segment with a thickness: a knife seen as its axis and half its width.
  struct Blade {
    Vec2 a, b;
    float halfWidth = 0;
  };
  // Whether the knife in hand has settled at the throw point, with the log
  // shown at its full size, so that a throw can be judged.
  static bool KnifeIsReady(const LevelScript& level, const kinfe& knife);
  // Whether a knife thrown now from kinfe::Instance would reach the log of
  // level without touching any stuck knife or obstacle on the way.
  static bool ThrowIsSafe(const LevelScript& level, const kinfe& knife);
  // Shortest distance between two segments.
  static float SegmentDistance(Vec2 p1, Vec2 q1, Vec2 p2, Vec2 q2);

 private:
  void press(Vec2 referencePixels);
  bool clickEvery(const std::string& method);
  void tryThrow();
  void watchPanels();

  bool holding_ = false;
  Vec2 heldAt_{};
  double nextClickAt_ = 0;
  Handle thrown_;          // the knife last thrown
  double thrownAt_ = 0;
  bool winSeen_ = false;   // the win panel of this level has been noted
  bool overSeen_ = false;  // the game-over panel has been noted
};

}  // namespace vt
