#pragma once
// Small weapon-range scenes for the screen, coin, sound and camera tests, and
// loading a scene the way the program does (from a file in the scene list, so
// that a reload by index works).
#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <string>

#include <unistd.h>

#include "Scripts/UIManage.h"
#include "platform/core/App.h"
#include "platform/core/Scene.h"

namespace sandbox_test {

// Camera with the game screen, a sound controller, a background, a target
// named "Player" whose sixth child (the aim point) stands at (1.5, 1), a "Box"
// floor under it, the three screens with their labels, and the coin template.
inline const char* kScreenScene = R"({
  "templates": [
    {"name": "Coin", "components": [
      {"type": "SpriteRenderer", "sprite": "sandbox/coin"},
      {"type": "Rigidbody2D"},
      {"type": "CircleCollider2D", "radius": 0.2, "isTrigger": true},
      {"type": "Coins"},
      {"type": "Animator", "parameters": {"play": false}, "clips": [
        {"name": "fade", "when": "play", "tracks": [{"property": "alpha", "keys": [[0, 1], [0.5, 0]]}]}]}]}
  ],
  "entities": [
    {"name": "Main Camera", "position": [0, 0, -10], "components": [
      {"type": "Camera", "orthographicSize": 5},
      {"type": "UIManage", "Coins": "/Canvas/Coins", "Level": "/Canvas/GamePlayPanel/Level",
       "LevelStart": "/Canvas/StartPanel/Level", "GameOverLevel": "/Canvas/GameOverPanel/Level",
       "BGLIst": ["sandbox/bg/bg1", "sandbox/bg/bg2", "sandbox/bg/bg3", "sandbox/bg/bg4"],
       "BGOBG": "/Background", "GameOverPanel": "/Canvas/GameOverPanel", "StartPanel": "/Canvas/StartPanel",
       "GamePlayPanel": "/Canvas/GamePlayPanel", "CoinPre": "@Coin"}]},
    {"name": "SoundController", "components": [
      {"type": "SoundController", "ButtonTep": "sandbox/button_tap", "CoinSound": "sandbox/coin",
       "backgraundmusic": "Music"}],
     "children": [{"name": "Music", "components": [{"type": "AudioSource", "playOnAwake": false}]}]},
    {"name": "Background", "components": [{"type": "SpriteRenderer"}]},
    {"name": "Player", "position": [1, 0, 0], "children": [
      {"name": "Part0"}, {"name": "Part1"}, {"name": "Part2"}, {"name": "Part3"}, {"name": "Part4"},
      {"name": "Aim", "position": [0.5, 1, 0]}]},
    {"name": "Floor", "tag": "Box", "position": [0, -3, 0], "components": [{"type": "BoxCollider2D", "size": [20, 1]}]},
    {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
      {"name": "StartPanel", "components": [{"type": "RectTransform"}], "children": [
        {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
      {"name": "GamePlayPanel", "components": [{"type": "RectTransform"}], "children": [
        {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
      {"name": "GameOverPanel", "components": [{"type": "RectTransform"}], "children": [
        {"name": "Level", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]},
      {"name": "Coins", "components": [{"type": "RectTransform"}, {"type": "Text"}]}]}
  ]
})";

// Writes scene text to a file of its own and makes it the only scene of the list.
inline std::string useScene(const std::string& json, const std::string& name) {
  // One file per test process: ctest runs tests side by side.
  auto path = std::filesystem::temp_directory_path() / ("vt_" + name + "_" + std::to_string(::getpid()) + ".json");
  std::ofstream(path) << json;
  vt::SceneManager::setList({path.string()});
  return path.string();
}

// Makes the real weapon-range scene the only scene of the list.
inline void useSandboxScene() { vt::SceneManager::setList({vt::Assets::path("scenes/sandbox.json")}); }

}  // namespace sandbox_test
