#pragma once
// An orthographic camera. The shown camera whose entity is named "Main Camera"
// or tagged "MainCamera" is the main one; the renderer draws the world through it.
// Screen points are window pixels with the origin at the top left, as
// Input::mousePosition() gives them.
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace vt {

class Camera : public Component {
  VT_COMPONENT(Camera)
  float orthographicSize = 5;  // half the visible height in world units
  Color backgroundColor{0.19f, 0.30f, 0.47f, 1};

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

}  // namespace vt
