#pragma once
// Fits the camera on this entity to a reference sprite: a fixed view 10 units
// tall on screens less than twice as tall as wide, on taller screens a view a
// little narrower than the sprite.
#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

class ResizeCamera : public vt::Component {
  VT_COMPONENT(ResizeCamera)

  vt::Ref<vt::SpriteRenderer> sp;  // the reference sprite

  void Awake() override;
  // Sets this entity's camera size from the screen and the sprite's world bounds.
  void Fitcam(vt::SpriteRenderer* sp);
};
