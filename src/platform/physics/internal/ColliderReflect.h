/*
 * Lets each collider type register the shared settings alongside its own fields.
 */
#pragma once
// Scene fields that every collider type shares.
#include "platform/core/Registry.h"
#include "platform/physics/Collider2D.h"

namespace vt {

template <class T>
void Collider2D::reflectCommon(TypeBuilder<T>& t) {
  // The casts make base-class member pointers into members of T, the type being registered.
  t.field("isTrigger", static_cast<bool T::*>(&Collider2D::isTrigger_))
      .field("offset", static_cast<Vec2 T::*>(&Collider2D::offset_))
      .field("density", static_cast<float T::*>(&Collider2D::density_))
      .field("friction", static_cast<float T::*>(&Collider2D::friction_))
      .field("bounciness", static_cast<float T::*>(&Collider2D::bounciness_));
}

}  // namespace vt
