/*
 * Turns off collisions between the two layers while this component lives, and turns them on again
 * when it is destroyed.
 */
#include "Scripts/Arena.h"

#include "platform/core/Registry.h"
#include "platform/physics/Physics2D.h"

using namespace vt;

VT_REGISTER(Arena) { t.field("arenaLayer", &Arena::arenaLayer).field("passLayer", &Arena::passLayer); }

void Arena::Awake() { Physics2D::IgnoreLayerCollision(arenaLayer, passLayer, true); }

void Arena::OnDestroy() { Physics2D::IgnoreLayerCollision(arenaLayer, passLayer, false); }
