/*
 * Builds a row of glyph sprites under one parent entity and animates that parent. Show lays out
 * the children once and hands the size to the component it adds last. From then on Update moves
 * and scales the parent and fades the children, while Start has already scheduled the removal of
 * the whole group.
 */
#include "Script/ScorePop.h"

#include <algorithm>
#include <string>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/render/SpriteRenderer.h"

VT_REGISTER(ScorePop) { t.field("rise", &ScorePop::rise).field("life", &ScorePop::life); }

namespace {
constexpr int kSortingOrder = 9;     // over the log, knives and apples
constexpr float kOverlap = 0.08f;    // glyphs sit a little into each other
constexpr float kPopSeconds = 0.12f; // the grow-and-settle at the start
}  // namespace

vt::Entity* ScorePop::Show(vt::Vec3 at, int amount, const std::vector<vt::Sprite>& glyphs, float size) {
  if (glyphs.size() < 11) return nullptr;
  for (const vt::Sprite& g : glyphs)
    if (!g.valid()) return nullptr;
  // A negative amount is shown as "+0".
  const std::string digits = std::to_string(std::max(amount, 0));
  std::vector<const vt::Sprite*> line{&glyphs[0]};
  // The digit 0 sits at index 1, so 25 takes glyphs 3 and 6.
  for (char c : digits) line.push_back(&glyphs[1 + (c - '0')]);
  float width = 0;
  for (const vt::Sprite* g : line) width += g->size().x - kOverlap;
  // The last glyph has no neighbour to overlap: two glyphs 0.5 wide give 0.42 + 0.42 + 0.08 =
  // 0.92.
  width += kOverlap;

  vt::World& world = vt::World::get();
  vt::Entity* pop = world.createEntity("ScorePop");
  pop->setPosition({at.x, at.y, 0});
  pop->setLocalScale({size, size, 1});
  float x = -width / 2;
  for (const vt::Sprite* g : line) {
    vt::Entity* glyph = world.createEntity("Glyph", pop);
    glyph->setLocalPosition({x + g->size().x / 2, 0, 0});
    auto* r = glyph->AddComponent<vt::SpriteRenderer>();
    r->sprite = *g;
    r->sortingOrder = kSortingOrder;
    x += g->size().x - kOverlap;
  }
  auto* p = pop->AddComponent<ScorePop>();
  // Update overwrites the scale set above, so the size must be kept here too.
  p->size_ = size;
  return pop;
}

void ScorePop::Start() { vt::Destroy(&entity(), std::max(life, 0.0f)); }

void ScorePop::Update() {
  const float dt = vt::Time::deltaTime();
  age_ += dt;
  vt::Entity& e = entity();
  if (life > 0) e.setPosition(e.position() + vt::Vec3{0, rise / life * dt, 0});
  // Grows to 1.25 and settles back to 1 at the start.
  const float k = age_ < kPopSeconds ? 1 + 0.25f * std::sin(age_ / kPopSeconds * 3.14159265f) : 1;
  e.setLocalScale({size_ * k, size_ * k, 1});
  // Fades over the second half of its life.
  const float alpha = life > 0 ? std::clamp(2 * (1 - age_ / life), 0.0f, 1.0f) : 0;
  for (vt::Entity* g : e.children())
    if (auto* r = g->GetComponent<vt::SpriteRenderer>()) r->color.a = alpha;
}
