/*
 * Appends the label and the call's name to one shared list, so the order across several recorders
 * reads as a single sequence. A label set after AddComponent comes too late for Awake, which then
 * logs the default, "r.Awake".
 */
#pragma once
// A component that records every engine call it receives, for call-order tests.
#include <string>
#include <vector>

#include "platform/core/Registry.h"

namespace vt::test {

std::vector<std::string>& calls();

class Recorder : public Component {
  VT_COMPONENT(Recorder)
  std::string label = "r";
  int ticks = 0;
  Ref<Entity> other;
  std::vector<Ref<Entity>> others;
  void Awake() override { calls().push_back(label + ".Awake"); }
  void OnEnable() override { calls().push_back(label + ".OnEnable"); }
  void Start() override { calls().push_back(label + ".Start"); }
  void Update() override {
    ++ticks;
    calls().push_back(label + ".Update");
  }
  void OnDisable() override { calls().push_back(label + ".OnDisable"); }
  void OnDestroy() override { calls().push_back(label + ".OnDestroy"); }
  void Ping() { calls().push_back(label + ".Ping"); }
  // With n = 3 and the default label this logs "r.Ping3".
  void PingWith(int n) { calls().push_back(label + ".Ping" + std::to_string(n)); }
};

}  // namespace vt::test
