/*
 * Update does all the work each frame: it refills an empty column of marks, turns the log and
 * makes a knife on a tap. The column is reached through the static instance, the log and knife
 * through this component's own references.
 */
#include "Script/mainscript.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"

VT_REGISTER(mainscript) {
  t.field("spawnPosition", &mainscript::spawnPosition)
      .field("blcpre", &mainscript::blcpre)
      .field("blcknif", &mainscript::blcknif)
      .field("stage", &mainscript::stage)
      .field("sta", &mainscript::sta)
      .field("scr", &mainscript::scr)
      .field("playscrn", &mainscript::playscrn)
      .field("gameovrscrn", &mainscript::gameovrscrn)
      .field("win", &mainscript::win)
      .field("speed", &mainscript::speed)
      .field("kinfepre", &mainscript::kinfepre)
      .field("obstical", &mainscript::obstical)
      .field("kifeperent", &mainscript::kifeperent)
      .method("restart", &mainscript::restart);
}

void mainscript::Start() {
  instance = this;
  if (stage.empty()) vt::Log::error("mainscript on " + entity().path() + ": no stage, so no knives-left column");
}

void mainscript::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

// The column is laid out whenever it has no children, so removing all marks brings a full set
// back. With stage[0] at 3 they stand at y 0, -0.3 and -0.6.
void mainscript::Update() {
  mainscript* m = instance.get();
  if (!m) return;
  // An empty stage list lays out nothing (entry 0 is the column's length).
  if (vt::Entity* column = m->blcknif.get(); column && column->childCount() == 0 && !m->stage.empty())
    for (int i = 0; i < m->stage[0]; ++i)
      if (vt::Entity* mark = vt::Instantiate(m->blcpre.get(), column))
        mark->setPosition({-2.0f, -0.3f * static_cast<float>(i), 0});
  // The step is not scaled by time: a speed of 2 turns the log 120 degrees a second at 60 frames
  // and 60 at 30.
  if (vt::Entity* log = obstical.get()) log->Rotate({0, 0, speed});
  if (vt::Input::GetMouseButtonDown()) vt::Instantiate(kinfepre.get(), kifeperent.get());
}

void mainscript::restart() { vt::SceneManager::LoadScene(0); }
