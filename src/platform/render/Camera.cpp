/*
 * Keeps the constructed cameras in the render service's list, picks the main one from it, and maps
 * points between the world and the play area with a scale taken from orthographicSize and the
 * screen height. The list holds plain pointers, so both constructors add the camera and the
 * destructor takes it out. The two point conversions are inverses of each other and ignore the
 * entity's rotation.
 */
#include "platform/render/Camera.h"

#include <algorithm>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/render/RenderService.h"

namespace vt {
namespace {
std::vector<Camera*>& cameras() { return RenderService::current().cameras; }
}  // namespace

VT_REGISTER(Camera) {
  t.field("orthographicSize", &Camera::orthographicSize)
      .field("backgroundColor", &Camera::backgroundColor)
      .field("sideFill", &Camera::sideFill)
      .field("sideTint", &Camera::sideTint);
}

Camera::Camera() { cameras().push_back(this); }
Camera::Camera(const Camera& o)
    : Component(o), orthographicSize(o.orthographicSize), backgroundColor(o.backgroundColor), sideFill(o.sideFill),
      sideTint(o.sideTint) {
  cameras().push_back(this);
}
Camera::~Camera() {
  // With no service there is no list to leave, hence the null check.
  if (RenderService* s = RenderService::find()) std::erase(s->cameras, this);
}

Camera* Camera::main() {
  // When several cameras qualify, the earliest in the list wins.
  for (Camera* c : cameras()) {
    Entity* e = c->gameObject();
    if (!e || !e->isLive() || e->removalPending() || !c->isActiveAndEnabled()) continue;
    if (e->name == "Main Camera" || e->tag == "MainCamera") return c;
  }
  return nullptr;
}

float Camera::aspect() const { return float(Screen::width()) / float(Screen::height()); }

float Camera::pixelsPerUnit() const {
  // The floor keeps the scale finite and positive for a zero or negative size. Size 5 on a screen
  // 720 high gives 720 / 10 = 72.
  float size = orthographicSize > 1e-6f ? orthographicSize : 1e-6f;
  return float(Screen::height()) / (2.0f * size);
}

Vec3 Camera::ScreenToWorldPoint(Vec3 s) const {
  Vec3 c = gameObject() ? gameObject()->position() : Vec3{};
  float ppu = pixelsPerUnit();
  return {c.x + (s.x - Screen::width() * 0.5f) / ppu, c.y + (Screen::height() * 0.5f - s.y) / ppu, c.z + s.z};
}

Vec3 Camera::WorldToScreenPoint(Vec3 w) const {
  Vec3 c = gameObject() ? gameObject()->position() : Vec3{};
  float ppu = pixelsPerUnit();
  return {Screen::width() * 0.5f + (w.x - c.x) * ppu, Screen::height() * 0.5f - (w.y - c.y) * ppu, w.z - c.z};
}

}  // namespace vt
