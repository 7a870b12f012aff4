#pragma once
// Shows the knife skin in use on its entity and fits the entity's polygon
// collider to it, once, on its first frame.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/SpriteRenderer.h"

class MyKnife : public vt::Component {
  VT_COMPONENT(MyKnife)

  vt::Ref<vt::SpriteRenderer> spriteRenderer;  // where the skin is shown
  vt::Ref<vt::PolygonCollider2D> polygonCollider;  // fitted to the skin

  void Start() override;
};
