#pragma once
// Test components: a probe that writes every physics reaction it hears to a
// shared list (and can react the way game code does), and a spinner.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"

namespace vt::test {

// Lines like "knife enter log", "ball stay ground", "zone trigger-exit ball".
std::vector<std::string>& reactions();
// How many lines equal the given one.
int countOf(const std::string& line);

class ContactProbe : public Component {
  VT_COMPONENT(ContactProbe)
  std::string label = "probe";
  // On a contact that begins with an entity of this tag: become kinematic and
  // a child of that entity, as a thrown knife sticks in a log.
  std::string stickTag;
  // On a contact that begins: remove the other entity.
  bool removeOther = false;
  // On a contact that begins: switch off this entity's own collider.
  bool disableOnEnter = false;

  void OnCollisionEnter2D(const Collision2D& c) override;
  void OnCollisionStay2D(const Collision2D& c) override;
  void OnCollisionExit2D(const Collision2D& c) override;
  void OnTriggerEnter2D(Collider2D& other) override;
  void OnTriggerStay2D(Collider2D& other) override;
  void OnTriggerExit2D(Collider2D& other) override;
  void OnParticleCollision(Entity& other) override;

  Collision2D lastEnter{};
};

// Turns its entity by a fixed angle every frame, as the target log does.
class PhysSpin : public Component {
  VT_COMPONENT(PhysSpin)
  float degreesPerFrame = 1;
  void Update() override { entity().Rotate({0, 0, degreesPerFrame}); }
};

}  // namespace vt::test
