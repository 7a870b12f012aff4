/*
 * Turns physics callbacks into lines of text of the form "label event name", which tests then
 * count. The callbacks append to one list shared by the whole test program, so a test has to clear
 * it before it starts counting. On a beginning contact the probe can also stick, remove the other
 * entity or switch off its own collider, as its scene fields say.
 */
#include "Probe.h"

#include <algorithm>

#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace vt::test {

std::vector<std::string>& reactions() {
  static std::vector<std::string> r;
  return r;
}

// Counts whole-line matches, not parts of lines.
int countOf(const std::string& line) {
  return static_cast<int>(std::count(reactions().begin(), reactions().end(), line));
}

VT_REGISTER(ContactProbe) {
  t.field("label", &ContactProbe::label)
      .field("stickTag", &ContactProbe::stickTag)
      .field("removeOther", &ContactProbe::removeOther)
      .field("disableOnEnter", &ContactProbe::disableOnEnter);
}

VT_REGISTER(PhysSpin) { t.field("degreesPerFrame", &PhysSpin::degreesPerFrame); }

// The line is written before the reactions change anything.
void ContactProbe::OnCollisionEnter2D(const Collision2D& c) {
  lastEnter = c;
  reactions().push_back(label + " enter " + c.collider->entity().name);
  // Without the empty check, a probe with no stickTag would stick to untagged entities.
  if (!stickTag.empty() && c.collider->entity().tag == stickTag) {
    if (auto* rb = entity().GetComponent<Rigidbody2D>()) rb->setKinematic(true);
    entity().SetParent(&c.collider->entity(), true);
  }
  if (removeOther) Destroy(c.gameObject);
  // In a contact, collider belongs to the other entity and otherCollider to this one.
  if (disableOnEnter) c.otherCollider->setEnabled(false);
}

void ContactProbe::OnCollisionStay2D(const Collision2D& c) {
  reactions().push_back(label + " stay " + c.collider->entity().name);
}

void ContactProbe::OnCollisionExit2D(const Collision2D& c) {
  reactions().push_back(label + " exit " + c.collider->entity().name);
}

void ContactProbe::OnTriggerEnter2D(Collider2D& other) {
  reactions().push_back(label + " trigger-enter " + other.entity().name);
}

void ContactProbe::OnTriggerStay2D(Collider2D& other) {
  reactions().push_back(label + " trigger-stay " + other.entity().name);
}

void ContactProbe::OnTriggerExit2D(Collider2D& other) {
  reactions().push_back(label + " trigger-exit " + other.entity().name);
}

void ContactProbe::OnParticleCollision(Entity& other) { reactions().push_back(label + " particle " + other.name); }

}  // namespace vt::test
