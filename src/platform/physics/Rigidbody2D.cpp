/*
 * Connects the component's settings to a Box2D body reached through rec_. While there is no
 * record, velocities read as zero, and velocity changes, forces and wake-ups are dropped, whereas
 * settings are still stored in the component. Changes to type, gravity scale and constraints are
 * stored first and then passed to the world through applySettings. Position and rotation are read
 * from the entity, not from the Box2D body, so their setters update the entity as well as
 * teleporting the body.
 */
#include "platform/physics/Rigidbody2D.h"

#include <nlohmann/json.hpp>

#include "platform/core/Entity.h"
#include "platform/core/Registry.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace vt {

// Has to stand before the registration below, which uses it for bodyType. Matching is exact:
// "Dynamic" is reported as an error.
template <>
struct Codec<RigidbodyType2D> {
  static constexpr const char* kind = "\"dynamic\" or \"kinematic\"";
  static void read(const json& j, RigidbodyType2D& v, LoadContext& c) {
    if (j.is_string()) {
      const std::string& s = j.get_ref<const std::string&>();
      if (s == "dynamic") { v = RigidbodyType2D::Dynamic; return; }
      if (s == "kinematic") { v = RigidbodyType2D::Kinematic; return; }
      c.fail(std::string("expected ") + kind + ", got \"" + s + "\"");
    }
    c.fail(std::string("expected ") + kind + ", got " + jsonTypeName(j));
  }
};

VT_REGISTER(Rigidbody2D) {
  t.field("bodyType", &Rigidbody2D::type_)
      .field("gravityScale", &Rigidbody2D::gravityScale_)
      .field("mass", &Rigidbody2D::mass_)
      .field("useAutoMass", &Rigidbody2D::useAutoMass_)
      .field("linearDrag", &Rigidbody2D::linearDrag_)
      .field("angularDrag", &Rigidbody2D::angularDrag_)
      .field("freezeX", &Rigidbody2D::freezeX_)
      .field("freezeY", &Rigidbody2D::freezeY_)
      .field("freezeRotation", &Rigidbody2D::freezeRotation_)
      .field("bullet", &Rigidbody2D::bullet_)
      .method("WakeUp", &Rigidbody2D::WakeUp);
}

namespace {
detail::PhysicsWorld& pw() { return detail::PhysicsWorld::get(); }
using detail::toB2;
}  // namespace

// Covers a component destroyed while it still has a record; one that never got a body doesn't
// touch the world.
Rigidbody2D::~Rigidbody2D() {
  if (rec_) pw().removeBody(*this);
}

void Rigidbody2D::Awake() { pw().addBody(*this); }
void Rigidbody2D::OnEnable() { pw().bodyEnabled(*this, true); }
void Rigidbody2D::OnDisable() { pw().bodyEnabled(*this, false); }
void Rigidbody2D::OnDestroy() { pw().removeBody(*this); }

Vec2 Rigidbody2D::velocity() const {
  if (!rec_) return {};
  b2Vec2 v = rec_->body->GetLinearVelocity();
  return {v.x, v.y};
}

void Rigidbody2D::setVelocity(Vec2 v) {
  if (rec_) rec_->body->SetLinearVelocity(toB2(v));
}

// Box2D works in radians, this interface in degrees.
float Rigidbody2D::angularVelocity() const { return rec_ ? rec_->body->GetAngularVelocity() * kRad2Deg : 0; }

void Rigidbody2D::setAngularVelocity(float degPerSecond) {
  if (rec_) rec_->body->SetAngularVelocity(degPerSecond * kDeg2Rad);
}

void Rigidbody2D::AddForce(Vec2 force, ForceMode2D mode) {
  if (!rec_) return;
  pw().flush();  // a body made this frame gets its shape, and so its mass, first
  // The final true wakes a sleeping body, which would otherwise ignore the push.
  if (mode == ForceMode2D::Impulse) rec_->body->ApplyLinearImpulseToCenter(toB2(force), true);
  else rec_->body->ApplyForceToCenter(toB2(force), true);
}

void Rigidbody2D::AddRelativeForce(Vec2 force, ForceMode2D mode) {
  // Rotates the force into world axes: at 90 degrees, {1, 0} becomes {0, 1}.
  const float r = rotation() * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  AddForce({c * force.x - s * force.y, s * force.x + c * force.y}, mode);
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (!rec_) return;
  pw().flush();
  if (mode == ForceMode2D::Impulse) rec_->body->ApplyAngularImpulse(torque, true);
  else rec_->body->ApplyTorque(torque, true);
}

void Rigidbody2D::setBodyType(RigidbodyType2D t) {
  type_ = t;
  pw().applySettings(*this);
}

void Rigidbody2D::setGravityScale(float s) {
  gravityScale_ = s;
  pw().applySettings(*this);
}

void Rigidbody2D::setConstraints(bool x, bool y, bool rot) {
  freezeX_ = x;
  freezeY_ = y;
  freezeRotation_ = rot;
  pw().applySettings(*this);
}

// Automatic mass is summed over the fixtures because Box2D gives a kinematic body no mass of its
// own. A 2 x 1 box of density 3 gives 6; no fixtures give 0.
float Rigidbody2D::mass() const {
  if (!useAutoMass_) return mass_;
  if (!rec_) return 0;
  pw().flush();
  float m = 0;
  for (b2Fixture* f = rec_->body->GetFixtureList(); f; f = f->GetNext()) {
    b2MassData md;
    f->GetMassData(&md);
    m += md.mass;
  }
  return m;
}

// With automatic mass on, the value is kept but mass() goes on returning the fixture sum.
void Rigidbody2D::setMass(float m) {
  mass_ = m;
  if (rec_) pw().applyMass(*rec_.p);
}

void Rigidbody2D::setUseAutoMass(bool on) {
  useAutoMass_ = on;
  if (rec_) {
    // Pending colliders must become fixtures first, or their area would be left out of the mass.
    pw().flush();
    pw().applyMass(*rec_.p);
  }
}

Vec2 Rigidbody2D::position() const { return detail::poseOf(entity()).p; }

void Rigidbody2D::setPosition(Vec2 p) {
  // The entity's depth is kept, since physics only sets x and y.
  Vec3 now = entity().position();
  entity().setPosition({p.x, p.y, now.z});
  pw().teleport(*this, p, rotation());
}

float Rigidbody2D::rotation() const { return detail::poseOf(entity()).rot; }

void Rigidbody2D::setRotation(float degrees) {
  Vec3 e = entity().eulerAngles();
  e.z = degrees;
  entity().setEulerAngles(e);
  pw().teleport(*this, position(), degrees);
}

// False without a body, too.
bool Rigidbody2D::isSleeping() const { return rec_ && !rec_->body->IsAwake(); }

void Rigidbody2D::WakeUp() {
  if (rec_) rec_->body->SetAwake(true);
}

}  // namespace vt
