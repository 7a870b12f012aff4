#include "Scripts/RagdollBalance.h"

#include <algorithm>
#include <cmath>

#include "Scripts/ClickAndDrag.h"
#include "Scripts/UIManage.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"

using namespace vt;

VT_REGISTER(RagdollBalance) {
  t.field("Torso", &RagdollBalance::Torso)
      .field("Pelvis", &RagdollBalance::Pelvis)
      .field("UprightParts", &RagdollBalance::UprightParts)
      .field("turnGain", &RagdollBalance::turnGain)
      .field("turnDamping", &RagdollBalance::turnDamping)
      .field("liftGain", &RagdollBalance::liftGain)
      .field("liftDamping", &RagdollBalance::liftDamping)
      .field("maxLift", &RagdollBalance::maxLift)
      .field("riseTime", &RagdollBalance::riseTime)
      .field("dragLetGo", &RagdollBalance::dragLetGo);
}

void RagdollBalance::Awake() { Instance = this; }

void RagdollBalance::OnDestroy() {
  if (Instance == this) Instance = nullptr;
}

void RagdollBalance::Start() {
  if (Torso) standY_ = Torso->position().y;
  looseUntil_ = Time::time() - riseTime;  // standing from the start
}

void RagdollBalance::Knock(float seconds) {
  looseUntil_ = std::max(looseUntil_, Time::time() + seconds);
}

float RagdollBalance::Hold() const {
  if (dragged_) return 0;
  const double since = Time::time() - looseUntil_;
  if (since <= 0) return 0;
  return riseTime > 0 ? static_cast<float>(std::min(1.0, since / riseTime)) : 1.0f;
}

void RagdollBalance::Update() {
  const float dt = Time::deltaTime();
  if (dt <= 0) return;
  auto* drag = entity().GetComponent<ClickAndDrag>();
  const bool held = drag && drag->selectedObject;
  if (dragged_ && !held) Knock(dragLetGo);
  dragged_ = held;
  // Play over (a won level) lets go; once it is open again it gets up slowly.
  if (UIManage::IsGameOver) looseUntil_ = std::max(looseUntil_, Time::time());
  const float hold = Hold();
  if (hold <= 0) return;
  // Turning back upright, on the angular speed directly so that light and heavy
  // parts come back alike.
  for (const EntityRef& part : UprightParts) {
    auto* body = part ? part->GetComponent<Rigidbody2D>() : nullptr;
    if (!body || body->isKinematic()) continue;
    float tilt = std::remainder(body->rotation(), 360.0f) * kDeg2Rad;
    const float w = body->angularVelocity() * kDeg2Rad;
    const float accel = -(turnGain * tilt + turnDamping * w) * hold;
    body->setAngularVelocity((w + accel * dt) * kRad2Deg);
  }
  // Lifting the body back to its height by the torso and the pelvis, carrying its
  // whole weight: never pulls down, so jumps and throws upward are left alone.
  auto* torso = Torso ? Torso->GetComponent<Rigidbody2D>() : nullptr;
  if (!torso || torso->isKinematic()) return;
  const Vec2 v = torso->velocity();
  const float below = standY_ - torso->position().y;
  if (below < -0.05f) return;
  float mass = 0;
  for (Entity* part : entity().children())
    if (auto* body = part->GetComponent<Rigidbody2D>()) mass += body->mass();
  const float g = -Physics2D::gravity().y * torso->gravityScale();
  const float lift = std::clamp(liftGain * below - liftDamping * v.y + g, 0.0f, maxLift) * hold;
  auto* pelvis = Pelvis ? Pelvis->GetComponent<Rigidbody2D>() : nullptr;
  const float share = pelvis && !pelvis->isKinematic() ? 0.5f : 1.0f;
  torso->AddForce({0, mass * lift * share * dt}, ForceMode2D::Impulse);
  if (share < 1) pelvis->AddForce({0, mass * lift * share * dt}, ForceMode2D::Impulse);
}
