/*
 * Runs one level from its first stage to its win. CreateStage brings in the log and lays out one
 * mark per knife; Update turns the log and trades marks for ready knives, one at a time. OnMoush
 * and kinfColled hold that trade back, and this code sets kinfColled but leaves clearing it to
 * others. Once Wood reports Level_Win, Update schedules DelayedLevelWin, which hands over to
 * Level_Maneger.
 */
#include "Script/LevelScript.h"

#include <string>

#include "Script/Level_Maneger.h"
#include "Script/SoundManeger.h"
#include "Script/Wood.h"
#include "Script/kinfe.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/render/SpriteRenderer.h"

VT_REGISTER(LevelScript) {
  t.field("stage", &LevelScript::stage)
      .field("CreatedKnife", &LevelScript::CreatedKnife)
      .field("LiveStag", &LevelScript::LiveStag)
      .field("LiveStagKnife", &LevelScript::LiveStagKnife)
      .field("blcpre", &LevelScript::blcpre)
      .field("blcknif", &LevelScript::blcknif)
      .field("kinfepre", &LevelScript::kinfepre)
      .field("obstical", &LevelScript::obstical)
      .field("kifeperent", &LevelScript::kifeperent)
      .field("cutWoodpre", &LevelScript::cutWoodpre)
      .field("speed", &LevelScript::speed)
      .field("left", &LevelScript::left)
      .field("right", &LevelScript::right)
      .field("destorykif", &LevelScript::destorykif)
      .field("OnMoush", &LevelScript::OnMoush)
      .field("kinfColled", &LevelScript::kinfColled)
      .method("CreateStage", &LevelScript::CreateStage)
      .method("woodAnim", &LevelScript::woodAnim)
      .method("DelayedLevelWin", &LevelScript::DelayedLevelWin);
}

void LevelScript::Start() {
  instance = this;
  if (stage.empty()) vt::Log::error("LevelScript on " + entity().path() + ": no stages, so the level cannot end");
  for (size_t i = 0; i < stage.size(); ++i)
    if (stage[i] < 1) {
      // A stage without knives gets no marks, so no ready knife would ever be made for it. The
      // first such stage is reported and the check stops.
      vt::Log::error("LevelScript on " + entity().path() + ": stage " + std::to_string(i + 1) + " has " +
                     std::to_string(stage[i]) + " knives, so it cannot end");
      break;
    }
  // The log breaks when a stage is won: the pieces' pictures are made meanwhile.
  if (vt::Entity* broken = cutWoodpre.get()) vt::SpriteRenderer::prepare(*broken);
  CreateStage();
}

void LevelScript::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void LevelScript::CreateStage() {
  woodAnim();
  LayOutColumn();
  // Lets Update make the first ready knife from the marks just laid out.
  OnMoush = false;
}

void LevelScript::LayOutColumn() {
  // An index outside the stage list lays out nothing, which also covers a level with no stages.
  if (LiveStag < 0 || LiveStag >= static_cast<int>(stage.size())) return;
  vt::Sprite skin;
  const bool hasSkin = kinfe::SelectedSkin(skin);
  for (int i = 0; i < stage[LiveStag]; ++i) {
    vt::Entity* mark = vt::Instantiate(blcpre.get(), blcknif.get());
    if (!mark) return;
    if (auto* r = mark->GetComponent<vt::SpriteRenderer>(); r && hasSkin) r->sprite = skin;
    // Pushed from the top down: mark 0 sits at y 0 and mark 3 at -0.9. The back of the list is
    // therefore the lowest mark, the one MakeReadyKnife removes first.
    CreatedKnife.push_back(mark);
    mark->setPosition({-2.0f, -0.3f * static_cast<float>(i), 0});
  }
}

void LevelScript::AppearAnimation(vt::Entity* log) {
  if (!log) return;
  log->setLocalScale({kAppearFrom, kAppearFrom, kAppearFrom});
  log->SetActive(true);
  // The log may be removed during the first tween, so the callback holds a checked reference
  // instead of the raw pointer.
  vt::EntityRef ref = log;
  vt::Tween::ScaleTo(*log, {1.1f, 1.1f, 1.1f}, 0.2f).SetEase(vt::Ease::OutSine).OnComplete([ref] {
    if (vt::Entity* l = ref.get()) vt::Tween::ScaleTo(*l, {1, 1, 1}, 0.2f).SetEase(vt::Ease::OutSine);
  });
}

void LevelScript::woodAnim() { AppearAnimation(obstical.get()); }

void LevelScript::Update() {
  if (vt::Entity* log = obstical.get()) {
    // The step is per frame and not scaled by elapsed time: a speed of 2 gives 120 degrees a
    // second at 60 frames. With both directions set the turns cancel out.
    if (left) log->Rotate({0, 0, speed});
    if (right) log->Rotate({0, 0, -speed});
  }
  // A ready knife needs a mark left to pay for it, no stage change under way and no other knife
  // out.
  if (!CreatedKnife.empty() && !OnMoush && !kinfColled) MakeReadyKnife();
  // The level-won watch.
  if (!winScheduled_)
    if (Wood* log = Wood::instance.get(); log && log->Level_Win) {
      Invoke("DelayedLevelWin", 1.0f);
      // Level_Win can stay true during the one-second wait; without this flag, each of those
      // frames would schedule another win.
      winScheduled_ = true;
    }
}

void LevelScript::MakeReadyKnife() {
  vt::Entity* knife = vt::Instantiate(kinfepre.get(), kifeperent.get());
  readyKnife = knife;
  if (knife) {
    vt::Ref<LevelScript> self = this;
    // The callback goes through the controller and readyKnife, both checked, so a level or knife
    // removed within the 0.05 s is simply skipped.
    vt::Tween::ScaleTo(*knife, {1.5f, 1.5f, 1.5f}, 0.05f).SetEase(vt::Ease::OutSine).OnComplete([self] {
      if (LevelScript* s = self.get())
        if (vt::Entity* k = s->readyKnife.get())
          vt::Tween::ScaleTo(*k, {0.9f, 0.9f, 0.9f}, 0.05f).SetEase(vt::Ease::OutSine);
    });
  }
  // The mark goes as its knife becomes ready, so the column counts knives still to come: a stage
  // of 3 shows 2 with the first in hand and none with the last.
  vt::Destroy(CreatedKnife.back().get());
  CreatedKnife.pop_back();
  // Stops Update from making another knife on the next frame; it stays set until the knife in hand
  // is dealt with.
  kinfColled = true;
}

void LevelScript::DelayedLevelWin() {
  if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(s->LevelWinClip);
  Level_Maneger* manager = Level_Maneger::instance.get();
  if (!manager) return;
  // This destroys the live level, and this controller with it, so the lines after it use the
  // manager and none of this object's members.
  manager->LevelWin();
  if (vt::ParticleSystem* p = manager->ParticleSystem1.get()) p->Play();
  if (vt::ParticleSystem* p = manager->ParticleSystem2.get()) p->Play();
}
