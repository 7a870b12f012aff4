/*
 * Sets the orthographic size once, in Awake, from the screen's shape and, on tall screens, the
 * reference sprite's bounds. On an error it logs and leaves the size as it was.
 */
#include "Scripts/ResizeCamera.h"

#include "platform/core/Log.h"
#include "platform/core/Registry.h"
#include "platform/core/Screen.h"
#include "platform/render/Camera.h"

using namespace vt;

VT_REGISTER(ResizeCamera) { t.field("sp", &ResizeCamera::sp); }

void ResizeCamera::Awake() { Fitcam(sp.get()); }

void ResizeCamera::Fitcam(SpriteRenderer* ref) {
  Camera* cam = entity().GetComponent<Camera>();
  if (!cam) {
    Log::error("ResizeCamera on " + entity().path() + ": no Camera on this entity");
    return;
  }
  // Both sides are converted first, since whole-number division would give 0 for every portrait
  // screen.
  const float a = static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
  float s = 5;
  if (a <= 0.5f) {
    if (!ref) {
      Log::error("ResizeCamera on " + entity().path() + ": no reference sprite (sp)");
      return;
    }
    const Vec3 half = ref->bounds().extents();
    const float wr = 2 * half.x, hr = 2 * half.y;
    if (!(hr > 0)) {
      Log::error("ResizeCamera on " + entity().path() + ": the reference sprite has no height");
      return;
    }
    // The sprite's height cancels out, so its width decides. A sprite 10.5 wide and 21 tall at an
    // aspect of 0.5 gives 1, then 10, then 10.1 with the added hundredth: a view 10.1 wide.
    s = (wr / hr) / a;
    s = s * (hr / 2.1f);
    s = s + s / 100;
  }
  cam->orthographicSize = s;
}
