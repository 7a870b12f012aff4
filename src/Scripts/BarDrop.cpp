/*
 * Update compares the slider's value with last frame's and calls Break on a drop, which adds a
 * chunk to chunks_. The same Update then ages and moves the chunks and removes the finished ones.
 */
#include "Scripts/BarDrop.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Slider.h"

using namespace vt;

VT_REGISTER(BarDrop) {
  t.field("ChunkSprite", &BarDrop::ChunkSprite)
      .field("fillWidth", &BarDrop::fillWidth)
      .field("fillHeight", &BarDrop::fillHeight)
      .field("minWidth", &BarDrop::minWidth)
      .field("time", &BarDrop::time)
      .field("fall", &BarDrop::fall);
}

void BarDrop::Start() {
  if (auto* bar = entity().GetComponent<Slider>()) last_ = bar->normalizedValue();
}

// With a 680 wide fill, a drop from 0.8 to 0.7 gives a chunk 68 wide with its right edge at 204
// and its centre at 170.
void BarDrop::Break(float from, float to) {
  const float w = std::max(minWidth, fillWidth * (from - to));
  // The chunk covers the piece taken away, widened leftward into what is left when thin.
  const float right = -fillWidth / 2 + fillWidth * from;
  Entity* e = World::get().createEntity("BarChunk", &entity());
  auto* rt = e->AddComponent<RectTransform>();
  rt->sizeDelta = {w, fillHeight};
  auto* img = e->AddComponent<Image>();
  img->sprite = ChunkSprite;
  img->raycastTarget = false;
  img->color = {1, 0.95f, 0.8f, 1};
  const Vec3 at{right - w / 2, 0, 0};
  e->setLocalPosition(at);
  // The spin alternates between -40 and 40 degrees, so successive chunks drift to opposite sides.
  chunks_.push_back({e, 0, (made_++ % 2 ? 1.0f : -1.0f) * 40, at});
}

void BarDrop::Update() {
  if (auto* bar = entity().GetComponent<Slider>()) {
    const float v = bar->normalizedValue();
    // A negative last_ means no value has been read yet; rises only update it.
    if (last_ >= 0 && v < last_ - 1e-6f) Break(last_, v);
    last_ = v;
  }
  const float dt = Time::deltaTime();
  for (Chunk& c : chunks_) {
    if (!c.e) continue;
    c.age += dt;
    const float k = time > 0 ? std::min(1.0f, c.age / time) : 1;
    // Squaring k makes the fall speed up: halfway through, a chunk has dropped 65 of 260 units.
    c.e->setLocalPosition(c.from + Vec3{c.spin * 0.4f * k, -fall * k * k, 0});
    c.e->setLocalEulerAngles({0, 0, c.spin * k});
    if (auto* img = c.e->GetComponent<Image>()) img->color.a = 1 - k;
    if (k >= 1) {
      Destroy(c.e.get());
      c.e = nullptr;
    }
  }
  chunks_.erase(std::remove_if(chunks_.begin(), chunks_.end(), [](const Chunk& c) { return !c.e; }), chunks_.end());
}
