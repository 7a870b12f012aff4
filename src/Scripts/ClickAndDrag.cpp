/*
 * Drags a body part through a hinge instead of moving it directly. A press makes the anchor and
 * records the offset, each frame of play moves the anchor, and a release destroys the anchors and
 * hands the masses back to the physics.
 */
#include "Scripts/ClickAndDrag.h"

#include "Scripts/FireMouse.h"
#include "Scripts/UIManage.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/input/Input.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/HingeJoint2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"

using namespace vt;

VT_REGISTER(ClickAndDrag) { t.field("MaxMass", &ClickAndDrag::MaxMass); }

void ClickAndDrag::Update() {
  if (UIManage::IsGameOver || !UIManage::IsGamePlay) return;
  Camera* cam = Camera::main();
  const Vec2 m = Input::mousePosition();
  const Vec3 p = cam ? cam->ScreenToWorldPoint({m.x, m.y, 0}) : Vec3{m.x, m.y, 0};

  if (Input::GetMouseButtonDown(0)) {
    Collider2D* hit = Physics2D::OverlapPoint(p.xy());
    if (hit && hit->entity().tag == "body") {
      // FireMouse reads this flag on the same press, so the block counts only if this Update runs
      // before FireMouse's; the release arms it again.
      FireMouse::IsFire = false;
      selectedObject = &hit->entity();
      if (Entity* parent = selectedObject->parent())
        for (Entity* part : parent->children()) {
          if (part == selectedObject.get()) continue;
          if (auto* body = part->GetComponent<Rigidbody2D>(); body && MaxMass < body->mass()) MaxMass = body->mass();
        }
      if (auto* body = selectedObject->GetComponent<Rigidbody2D>()) {
        body->setUseAutoMass(false);
        // If the heaviest other part weighs 3, the grabbed one gets 5 and so outweighs each of
        // them.
        body->setMass(MaxMass + 2);
        offset = selectedObject->position() - p;
        Entity* anchor = World::get().createEntity("dummy");
        auto* joint = anchor->AddComponent<HingeJoint2D>();
        joint->setAutoConfigureConnectedAnchor(false);
        joint->setConnectedBody(body);
        anchor->setPosition(p);
        dummy = anchor;
        list.push_back(anchor);
      }
    }
  }

  // This also runs on the frame of the grab: with the part at x 2 and the pointer at 2.5 the
  // offset is -0.5, so the anchor moves from 2.5 to 2.
  if (selectedObject && dummy) dummy->setPosition(offset + p);

  if (Input::GetMouseButtonUp(0) && selectedObject) {
    if (Entity* parent = selectedObject->parent())
      for (Entity* part : parent->children())
        if (auto* body = part->GetComponent<Rigidbody2D>()) body->setUseAutoMass(true);
    selectedObject = nullptr;
    for (EntityRef& anchor : list) Destroy(anchor.get());
    list.clear();
  }
}
