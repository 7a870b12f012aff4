#pragma once
// A small knife scene on the real templates of scenes/knife_levels.json: the
// level and screen managers with bare panels, the sound manager with its clips,
// a store of three skins, and one test level whose design each test gives.
// Knives are thrown by a press fed in the next frame's input phase; the log
// is turned by hand between throws, so every landing spot is known.
#include <functional>
#include <string>
#include <vector>

#include "Script/LevelScript.h"
#include "Script/Level_Maneger.h"
#include "Script/SoundManeger.h"
#include "Script/Ui_Maneger.h"
#include "Script/Wood.h"
#include "Script/kinfe.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Entity.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "support/TestWorld.h"

namespace vt::test {

// Presses the pointer in the input phase of the next frame and lets it go in the one after.
class Presser : public EngineSystem {
 public:
  Presser() { Engine::get().addSystem(this, 1); }
  ~Presser() override { Engine::get().removeSystem(this); }
  void press() { pending_ = true; }
  void input() override {
    if (holding_) {
      Input::pointerUp({270, 760});
      holding_ = false;
    }
    if (pending_) {
      Input::pointerDown({270, 760});
      pending_ = false;
      holding_ = true;
    }
  }

 private:
  bool pending_ = false, holding_ = false;
};

struct LevelDesign {
  std::string stage = "[2]";     // knives per stage, as scene data
  float speed = 0;               // the log's own turn per frame
  bool left = true, right = false;
  std::string logChildren = "";  // extra children of the log, as scene data
  std::string levals = R"(["@TestLevel"])";  // the level manager's templates
  std::string levelComponents = "";  // extra components of the level, each after a comma
  std::string levelChildren = "";    // extra children of the level, each after a comma
  std::string entities = "";         // extra scene entities, each after a comma
};

inline std::string PlayScene(const LevelDesign& d) {
  return std::string(R"({
  "include": ["scenes/knife_levels.json"],
  "templates": [{
    "name": "TestLevel",
    "components": [{"type": "LevelScript", "stage": )") + d.stage + R"(, "speed": )" + std::to_string(d.speed) +
         R"(, "left": )" + (d.left ? "true" : "false") + R"(, "right": )" + (d.right ? "true" : "false") + R"(,
      "blcpre": "@KnifeMark", "blcknif": "Marks", "kinfepre": "@Knife", "obstical": "Log",
      "kifeperent": "ThrowPoint", "cutWoodpre": "@BrokenLog"})" + d.levelComponents + R"(],
    "children": [
      {"name": "Log", "use": "TargetLog", "position": [0, 2.1, 0],
       "components": [{"type": "Wood", "particleSystem1": "../LogChips"}],
       "children": [)" + d.logChildren + R"(]},
      {"name": "LogChips", "use": "LogChips"},
      {"name": "Marks"},
      {"name": "ThrowPoint", "position": [0, -3, 0]})" + d.levelChildren + R"(
    ]}],
  "entities": [
    {"name": "SoundManager", "components": [
      {"type": "AudioSource", "playOnAwake": false},
      {"type": "SoundManager", "playButtonClip": "knife/play_button", "LevelWinClip": "knife/level_win",
       "KinfekinfeClip": "knife/knife_clash", "fusionCllip": "knife/fusion", "gameOverClip": "knife/game_over",
       "muteUnmuteclip": "knife/mute_toggle", "objectDownClip": "knife/object_down",
       "KinfColledClip": "knife/knife_hit", "ButtonClip": "knife/button", "audiosource": "."}]},
    {"name": "LevelManager", "components": [{"type": "Level_Maneger", "levals": )" + d.levals + R"(,
      "ParticleSystem1": "/Confetti", "ParticleSystem2": "/Confetti"}]},
    {"name": "Confetti", "components": [{"type": "ParticleSystem", "playOnAwake": false, "looping": false,
      "duration": 0.1, "rateOverTime": 0}]},
    {"name": "UiManager", "components": [{"type": "Ui_Maneger", "HomePanel": "/Home", "PlayPanle": "/Play",
      "GameOverPanel": "/Over", "Winpanal": "/Win", "storemaneger": "/Store",
      "Appleltext": "/Apples", "levelshow": "/Caption"}]},
    {"name": "Home"}, {"name": "Play"}, {"name": "Over"}, {"name": "Win"},
    {"name": "Store", "active": false, "components": [{"type": "StoreManage",
      "KnifeImagesList": ["knife/knife_0", "knife/knife_3", "knife/knife_5"], "KnifePriceList": [0, 10, 20]}]},
    {"name": "Caption", "components": [{"type": "Text"}]},
    {"name": "Apples", "components": [{"type": "Text"}]})" + d.entities + R"(
  ]
})";
}

// The scene with its level built and laid out (the first ready knife made).
class Play {
 public:
  explicit Play(TestWorld& w, const LevelDesign& d = {}) : w_(w) {
    ok = w.loadScene(PlayScene(d));
    if (!ok) return;
    w.frames(1);
    Ui_Maneger::Instance->StartGame();
    w.frames(2);
  }
  bool ok = false;

  LevelScript& level() const { return *LevelScript::instance; }
  Entity& log() const { return *LevelScript::instance->obstical; }
  kinfe* knife() const { return kinfe::Instance.get(); }

  enum Outcome { Landed, Failed, Flying };
  // Throws the ready knife and runs frames until it has stuck or failed (a knife
  // removed by the stage end in the frame it landed counts as landed).
  Outcome Throw() {
    kinfe* k = knife();
    if (!k) return Flying;
    Ref<kinfe> thrown = k;
    presser_.press();
    for (int i = 0; i < 300; ++i) {
      w_.frames(1);
      kinfe* t = thrown.get();
      if (!t) return Landed;
      if (!t->KinfDotwn) return Failed;
      if (t->body() && t->body()->isKinematic()) return Landed;
    }
    return Flying;
  }
  bool ThrowKnife() { return Throw() == Landed; }
  // Turns the log by hand (its own step is 0 in most tests), then throws.
  bool ThrowAfterTurn(float degrees) {
    if (LevelScript::instance && LevelScript::instance->obstical) log().Rotate({0, 0, degrees});
    return ThrowKnife();
  }
  // Runs frames until the knife made last is ready for a throw.
  bool WaitForKnife() {
    for (int i = 0; i < 1200; ++i) {
      kinfe* k = knife();
      if (k && k->started() && k->answersTaps() && k->body() && !k->body()->isKinematic() &&
          LevelScript::instance && !LevelScript::instance->OnMoush && k->entity().parent() == LevelScript::instance->kifeperent.get())
        return true;
      w_.frames(1);
    }
    return false;
  }

  // Clips started on the sound manager's output since it was last stopped.
  static std::vector<std::string> Sounds() {
    std::vector<std::string> names;
    if (SoundManager* s = SoundManager::Instance.get())
      for (auto& v : s->audiosource->voices()) names.push_back(v.clip.name());
    return names;
  }
  static int Count(const std::vector<std::string>& v, const std::string& x) {
    int n = 0;
    for (auto& s : v) n += s == x;
    return n;
  }

 private:
  TestWorld& w_;
  Presser presser_;
};

}  // namespace vt::test
