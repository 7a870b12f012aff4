/*
 * Scales the sprite once, in Start, to the camera's width and height separately, so its
 * proportions may change.
 */
#include "Scripts/ScreenSize.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"

using namespace vt;

VT_REGISTER(ScreenSize) {}

void ScreenSize::Start() {
  sr = entity().GetComponent<SpriteRenderer>();
  Camera* cam = Camera::main();
  if (!sr || !sr->sprite.valid() || !cam) {
    Log::error("ScreenSize on " + entity().path() + ": needs a sprite on this entity and a main camera");
    return;
  }
  const float z = cam->orthographicSize;
  const float H = static_cast<float>(Screen::height()), W = static_cast<float>(Screen::width());
  const Vec3 e = sr->sprite.bounds().extents();
  // At size 5 on a 1080 by 1920 screen the view is 5.625 by 10, so a 2 by 2 sprite gets 2.8125 and
  // 5.
  entity().setLocalScale({(2 * z) / H * W / (2 * e.x), (2 * z) / (2 * e.y), 1});
}
