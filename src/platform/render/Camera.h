#pragma once
// An orthographic camera. The shown camera whose entity is named "Main Camera"
// or tagged "MainCamera" is the main one; the renderer draws the world through it.
// Screen points are play-area pixels with the origin at its top left, as
// Input::mousePosition() gives them (see Screen).
//
// When the window is wider than the play area, the main camera's sideFill (an
// entity with a SpriteRenderer or a UI Image: the screen's backdrop) fills the
// sides: its picture, as drawn in the play area, repeated outwards and mirrored
// at each seam so that it runs on without an edge, tinted by sideTint. Without
// one the sides show backgroundColor.
#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Math.h"

namespace vt {

class Camera : public Component {
  VT_COMPONENT(Camera)
  float orthographicSize = 5;  // half the visible height in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};
  EntityRef sideFill;
  Color sideTint{0.62f, 0.62f, 0.66f, 1};

  Camera();
  Camera(const Camera& o);
  ~Camera() override;

  static Camera* main();
  // Width over height of the screen.
  float aspect() const;
  // Window pixels per world unit.
  float pixelsPerUnit() const;
  // A screen point (x, y in pixels, z the distance in front of the camera) to the
  // world; z of the result is the camera's z plus that distance.
  Vec3 ScreenToWorldPoint(Vec3 screen) const;
  // A world point to window pixels; z is its distance in front of the camera.
  Vec3 WorldToScreenPoint(Vec3 world) const;
};

// The component of type T on the main camera's entity, or null.
template <class T>
T* OnMainCamera() {
  Camera* cam = Camera::main();
  return cam ? cam->entity().GetComponent<T>() : nullptr;
}

}  // namespace vt
