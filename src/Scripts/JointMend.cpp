/*
 * Every Update gathers the enabled hinges between direct children and walks them breadth first
 * from the dragged part, or from Root. Each part reached is pulled towards the one it was reached
 * from, so corrections spread outward and a part is moved at most once.
 */
#include "Scripts/JointMend.h"

#include <vector>

#include "Scripts/ClickAndDrag.h"
#include "platform/core/Registry.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace vt;

VT_REGISTER(JointMend) { t.field("Root", &JointMend::Root).field("maxGap", &JointMend::maxGap); }

namespace {
struct Link {
  Entity* a;  // the part holding the joint
  Entity* b;  // the part it is joined to
  HingeJoint2D* joint;
};
}  // namespace

void JointMend::Update() {
  std::vector<Link> links;
  for (Entity* part : entity().children()) {
    auto* joint = part->GetComponent<HingeJoint2D>();
    Rigidbody2D* other = joint && joint->enabled() ? joint->connectedBody() : nullptr;
    if (other && other->entity().parent() == &entity()) links.push_back({part, &other->entity(), joint});
  }
  auto* drag = entity().GetComponent<ClickAndDrag>();
  Entity* start = drag && drag->selectedObject && drag->selectedObject->parent() == &entity()
                      ? drag->selectedObject.get()
                      : Root.get();
  if (!start || links.empty()) return;
  // Both the queue and the visited set. It grows during the loop below, which is why that loop
  // goes by index.
  std::vector<Entity*> reached{start};
  auto seen = [&](Entity* e) {
    for (Entity* r : reached)
      if (r == e) return true;
    return false;
  };
  for (size_t i = 0; i < reached.size(); ++i) {
    Entity* from = reached[i];
    for (const Link& l : links) {
      // A hinge is stored on one of its parts only, so it must be walkable from either end.
      const bool forward = l.b == from && !seen(l.a);
      const bool back = l.a == from && !seen(l.b);
      if (!forward && !back) continue;
      Entity* moved = forward ? l.a : l.b;
      reached.push_back(moved);
      auto* body = moved->GetComponent<Rigidbody2D>();
      auto* lead = from->GetComponent<Rigidbody2D>();
      // A kinematic or bodiless part stays put but is already in the queue, so the walk continues
      // past it.
      if (!body || body->isKinematic()) continue;
      const Vec2 pa = l.a->TransformPoint(l.joint->anchor());
      const Vec2 pb = l.b->TransformPoint(l.joint->connectedAnchor());
      // The way the moved part must go to close the joint.
      const Vec2 gap = forward ? pb - pa : pa - pb;
      const float len = gap.length();
      if (len <= maxGap) continue;
      // Closes only the excess: with a gap of 0.10 and maxGap 0.04 the part moves 0.06, leaving
      // 0.04.
      body->setPosition(body->position() + gap * ((len - maxGap) / len));
      // Matching the leading part's velocity keeps the pair from pulling apart again at once.
      if (lead) body->setVelocity(lead->velocity());
    }
  }
}
