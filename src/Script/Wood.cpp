/*
 * Every contact with the log drives this code. OnCollisionEnter2D records what touched, and when a
 * "kin" knife lands with LevelScript's CreatedKnife empty it either moves LiveStag on or raises
 * Level_Win. The destorykif flag set there is used up at the end of the same call, where the stuck
 * knives are cleared. CreateStage follows by timer and ends the OnMoush span that the contact
 * began.
 */
#include "Script/Wood.h"

#include "Script/KnifeFx.h"
#include "Script/LevelScript.h"
#include "Script/SoundManeger.h"
#include "Script/kinfe.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"

// Invoke finds CreateStage by its string, so the name registered here and the one in
// OnCollisionEnter2D must stay the same.
VT_REGISTER(Wood) {
  t.field("WoodList", &Wood::WoodList)
      .field("particleSystem1", &Wood::particleSystem1)
      .field("cut_Wood", &Wood::cut_Wood)
      .field("Level_Win", &Wood::Level_Win)
      .method("CreateStage", &Wood::CreateStage)
      .method("woodAnim", &Wood::woodAnim);
}

void Wood::Start() {
  instance = this;
  const float y = entity().position().y;
  entity().setPosition({0, y - 0.6f, 0});
  if (vt::ParticleSystem* p = particleSystem1.get()) {
    p->entity().setLocalScale({1.3f, 1.3f, 1.3f});
    p->entity().setPosition({0, entity().position().y + 0.2f, 0});
  }
}

void Wood::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void Wood::OnCollisionEnter2D(const vt::Collision2D& collision) {
  vt::Entity* other = collision.gameObject;
  WoodList.push_back(other);
  if (vt::ParticleSystem* p = particleSystem1.get()) p->Play();
  LevelScript* level = LevelScript::instance.get();
  if (!level) return;
  level->kinfColled = false;
  if (other && other->tag == "kin") {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(s->KinfColledClip);
    if (level->CreatedKnife.empty()) {
      // The cast keeps the subtraction signed: an empty stage list gives -1 and goes to the win
      // branch instead of wrapping round. With 3 stages, LiveStag 0 and 1 move on and 2 wins.
      if (level->LiveStag < static_cast<int>(level->stage.size()) - 1) {
        level->OnMoush = true;
        level->LiveStag += 1;
        level->destorykif = true;
        SpawnBrokenLog();
        Invoke("CreateStage", 2.0f);
      } else {
        SpawnBrokenLog();
        Level_Win = true;
      }
    }
  }
  kinfe* knife = kinfe::Instance.get();
  // The newest knife must still be good; if it has failed, destorykif stays set and the stuck
  // knives are left alone.
  if (level->destorykif && knife && knife->KinfDotwn) {
    const vt::Vec2 centre = entity().position().xy();
    for (vt::EntityRef& e : WoodList)
      if (vt::Entity* stuck = e.get(); stuck && stuck->activeInHierarchy()) KnifeFx::FlyOff(*stuck, centre);
    for (vt::EntityRef& e : WoodList) vt::Destroy(e.get());
    WoodList.clear();
    level->destorykif = false;
  }
}

void Wood::SpawnBrokenLog() {
  if (LevelScript* level = LevelScript::instance.get()) vt::Instantiate(level->cutWoodpre.get(), &entity());
}

void Wood::woodAnim() {
  if (LevelScript* level = LevelScript::instance.get()) LevelScript::AppearAnimation(level->obstical.get());
}

void Wood::CreateStage() {
  woodAnim();
  LevelScript* level = LevelScript::instance.get();
  if (!level) return;
  level->LayOutColumn();
  level->OnMoush = false;
}
