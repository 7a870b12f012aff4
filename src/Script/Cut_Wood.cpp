/*
 * Swaps the target log for three flying pieces. Start hides this entity and schedules WoodFors,
 * which shows it, detaches it, pushes the bodies and then hides the log. After the last stage,
 * FlyOffStuck first walks the log's children and launches copies of the stuck knives.
 */
#include "Script/Cut_Wood.h"

#include "Script/KnifeFx.h"
#include "Script/LevelScript.h"
#include "Script/Wood.h"
#include "Script/kinfe.h"
#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"

VT_REGISTER(Cut_Wood) {
  t.field("rotationSpeed", &Cut_Wood::rotationSpeed).method("WoodFors", &Cut_Wood::WoodFors);
}

void Cut_Wood::Awake() { instance = this; }

void Cut_Wood::OnDestroy() {
  if (instance.get() == this) instance = nullptr;
}

void Cut_Wood::Start() {
  entity().SetActive(false);
  Invoke("WoodFors", 0.05f);
}

void Cut_Wood::WoodFors() {
  // A failed knife cancels the break: the pieces stay hidden, and the target log is left showing.
  if (kinfe* knife = kinfe::Instance.get(); knife && knife->KinfeCollede) return;
  entity().SetActive(true);
  // Detached before the log is hidden below, since hiding a parent would hide the pieces too.
  entity().SetParent(nullptr, true);
  vt::Rigidbody2D* pieces[3];
  for (int i = 0; i < 3; ++i) {
    vt::Entity* child = entity().GetChild(i);
    pieces[i] = child ? child->GetComponent<vt::Rigidbody2D>() : nullptr;
  }
  const float up = static_cast<float>(forceMagnitude_UP), side = static_cast<float>(forceMagnitude);
  for (auto* p : pieces)
    if (p) p->AddForce({0, up});
  // With the upward push, pieces 0 and 1 get (-150, 300) in all and piece 2 gets (150, 300).
  if (pieces[0]) pieces[0]->AddForce({-side, 0});
  if (pieces[1]) pieces[1]->AddForce({-side, 0});
  if (pieces[2]) pieces[2]->AddForce({side, 0});
  for (auto* p : pieces)
    if (p) p->AddTorque(200);
  KnifeFx::LogBroken();
  if (LevelScript* level = LevelScript::instance.get())
    if (vt::Entity* log = level->obstical.get()) {
      // After the last stage nothing comes back: what is stuck in the log flies off with the pieces.
      if (Wood* w = log->GetComponent<Wood>(); w && w->Level_Win) FlyOffStuck(*log, log->position().xy());
      // Hidden after FlyOffStuck, which skips whatever is not active in the hierarchy and would
      // find no knives in a hidden log.
      log->SetActive(false);
    }
  vt::Destroy(&entity(), 3.0f);
}

void Cut_Wood::FlyOffStuck(const vt::Entity& e, vt::Vec2 centre) {
  for (vt::Entity* c : e.children()) {
    if (!c->activeInHierarchy() || c->removalPending() || c == &entity()) continue;
    // The search stops at a knife, because Launch copies the knife's shown children along with it.
    if (c->tag == "kin" || c->tag == "kin2") KnifeFx::FlyOff(*c, centre);
    else FlyOffStuck(*c, centre);
  }
}
