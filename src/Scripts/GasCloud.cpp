/*
 * Each frame this tints the "Player" children tagged "body" that lie within the radius and, at
 * intervals, gives them a random spin. Every tinted part is remembered in a list, so the second
 * half of Update can turn it white again once it is outside. Restore does the same for the whole
 * list when the cloud is disabled or destroyed.
 */
#include "Scripts/GasCloud.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;

VT_REGISTER(GasCloud) {
  t.field("radius", &GasCloud::radius)
      .field("Tint", &GasCloud::Tint)
      .field("twitch", &GasCloud::twitch)
      .field("twitchEvery", &GasCloud::twitchEvery);
}

namespace {
void paint(Entity* part, Color c) {
  if (auto* sr = part->GetComponent<SpriteRenderer>()) sr->color = {c.r, c.g, c.b, sr->color.a};
}
}  // namespace

void GasCloud::Update() {
  Entity* target = FindEntity("Player");
  if (!target) return;
  const Vec2 c = entity().position().xy();
  sinceTwitch_ += Time::deltaTime();
  // One timer serves the whole cloud, so all parts inside twitch in the same frame.
  const bool twitchNow = sinceTwitch_ >= twitchEvery;
  if (twitchNow) sinceTwitch_ = 0;
  std::uniform_real_distribution<float> u(-1.0f, 1.0f);
  inside_ = 0;
  for (Entity* part : target->children()) {
    if (part->tag != "body") continue;
    const bool in = (part->position().xy() - c).length() < radius;
    if (!in) continue;
    ++inside_;
    paint(part, Tint);
    // A part is listed once however many frames it stays inside.
    if (std::find_if(gassed_.begin(), gassed_.end(), [&](const EntityRef& e) { return e.get() == part; }) == gassed_.end())
      gassed_.push_back(part);
    if (twitchNow)
      if (auto* body = part->GetComponent<Rigidbody2D>(); body && !body->isKinematic())
        body->setAngularVelocity(body->angularVelocity() + u(rng_) * twitch);
  }
  // Parts that left the cloud get their colour back.
  for (EntityRef& e : gassed_)
    if (e && (e->position().xy() - c).length() >= radius) {
      paint(e.get(), Color::white());
      // Emptied references are swept out after the loop, together with those whose part no longer
      // exists.
      e = nullptr;
    }
  gassed_.erase(std::remove_if(gassed_.begin(), gassed_.end(), [](const EntityRef& e) { return !e; }), gassed_.end());
}

void GasCloud::Restore() {
  for (EntityRef& e : gassed_)
    if (e) paint(e.get(), Color::white());
  gassed_.clear();
}

void GasCloud::OnDisable() { Restore(); }
void GasCloud::OnDestroy() { Restore(); }
