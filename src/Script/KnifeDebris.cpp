/*
 * Builds a picture-only copy of an entity and flies it until its life runs out. Launch creates the
 * copy and fills in the motion fields, Start schedules the removal from life, and Update moves,
 * spins and finally fades it. The copy holds no link to its source, so the source may be hidden or
 * removed straight afterwards.
 */
#include "Script/KnifeDebris.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"

VT_REGISTER(KnifeDebris) {
  t.field("velocity", &KnifeDebris::velocity)
      .field("spin", &KnifeDebris::spin)
      .field("gravity", &KnifeDebris::gravity)
      .field("life", &KnifeDebris::life);
}

namespace {
constexpr float kFadeSeconds = 0.3f;

void CopyLook(const vt::SpriteRenderer& from, vt::Entity& to) {
  auto* r = to.AddComponent<vt::SpriteRenderer>();
  r->sprite = from.sprite;
  r->color = from.color;
  r->flipX = from.flipX;
  r->flipY = from.flipY;
  r->sortingOrder = from.sortingOrder;
  r->size = from.size;
}
}  // namespace

vt::Entity* KnifeDebris::Launch(const vt::Entity& source, vt::Vec2 velocity, float spin, float gravity, float life) {
  const auto* look = source.GetComponent<vt::SpriteRenderer>();
  if (!look) return nullptr;
  vt::World& world = vt::World::get();
  vt::Entity* copy = world.createEntity(source.name + " (debris)");
  copy->setPosition(source.position());
  copy->setEulerAngles(source.eulerAngles());
  // The copy has no parent, so the source's whole world scale goes into its local scale; the
  // children below keep their local placement.
  copy->setLocalScale(source.lossyScale());
  CopyLook(*look, *copy);
  // Goes one level deep: grandchildren are not copied, nor are children that are hidden or have no
  // sprite renderer.
  for (vt::Entity* child : source.children()) {
    const auto* childLook = child->GetComponent<vt::SpriteRenderer>();
    if (!childLook || !child->activeInHierarchy()) continue;
    vt::Entity* part = world.createEntity(child->name, copy);
    part->setLocalPosition(child->localPosition());
    part->setLocalEulerAngles(child->localEulerAngles());
    part->setLocalScale(child->localScale());
    CopyLook(*childLook, *part);
  }
  auto* d = copy->AddComponent<KnifeDebris>();
  d->velocity = velocity;
  d->spin = spin;
  d->gravity = gravity;
  d->life = life;
  return copy;
}

// Read here and not in Launch's AddComponent call, as Launch sets life after adding the component.
// A negative life counts as zero.
void KnifeDebris::Start() { vt::Destroy(&entity(), std::max(life, 0.0f)); }

void KnifeDebris::Update() {
  const float dt = vt::Time::deltaTime();
  age_ += dt;
  velocity.y -= gravity * dt;
  vt::Entity& e = entity();
  e.setPosition(e.position() + vt::Vec3{velocity.x * dt, velocity.y * dt, 0});
  e.Rotate({0, 0, spin * dt});
  const float left = life - age_;
  // With a life of 1.4 the fade begins at age 1.1; at age 1.25, 0.15 s is left and alpha is 0.5.
  if (left < kFadeSeconds) Fade(e, std::clamp(left / kFadeSeconds, 0.0f, 1.0f));
}

void KnifeDebris::Fade(vt::Entity& e, float alpha) {
  // Taking the smaller value keeps a translucent sprite from turning more opaque as the fade
  // starts: one at 0.4 stays there until the fade drops below it.
  if (auto* r = e.GetComponent<vt::SpriteRenderer>()) r->color.a = std::min(r->color.a, alpha);
  for (vt::Entity* c : e.children()) Fade(*c, alpha);
}
