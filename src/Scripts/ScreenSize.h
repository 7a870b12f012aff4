#pragma once
// Stretches the sprite on this entity so that it covers the main camera's view.
#include "platform/core/Component.h"
#include "platform/render/SpriteRenderer.h"

class ScreenSize : public vt::Component {
  VT_COMPONENT(ScreenSize)

  vt::Ref<vt::SpriteRenderer> sr;  // looked up on the first frame

  void Start() override;
};
