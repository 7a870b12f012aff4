/*
 * Runs blades, rockets and bombs with one component, where the entity's tag picks the branch in
 * Update and in the contact handler. Awake finds the shared objects, Start aims everything but
 * bombs, and Update flies the object or arms the bomb's fuse. A contact records the body part in
 * ColOBG, which Roket and BombBlast read later to push the target. Blades, rockets and bombs all
 * score through SliderValue, and the difference in coins goes to HitFeedback. ISmove is the
 * one-time latch for both flight and fuse.
 */
#include "Scripts/MoveTarget.h"

#include <cmath>

#include "Scripts/FireMouse.h"
#include "Scripts/HitFeedback.h"
#include "Scripts/SoundController.h"
#include "Scripts/UIManage.h"
#include "Scripts/WeaponTable.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Animator.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using weapons::Kind;
using weapons::Spawn;
using weapons::Weapon;

VT_REGISTER(MoveTarget) {
  t.field("ISmove", &MoveTarget::ISmove)
      .field("isBomb", &MoveTarget::isBomb)
      .field("followPartInt", &MoveTarget::followPartInt)
      .method("LookUpCheck", &MoveTarget::LookUpCheck)
      .method("Roket", &MoveTarget::Roket)
      .method("BombBlast", &MoveTarget::BombBlast)
      .method("FadeOut", &MoveTarget::FadeOut)
      .method("SelfDestroy", &MoveTarget::SelfDestroy)
      .method("SliderValue", &MoveTarget::SliderValue)
      .method("SoundPlay", &MoveTarget::SoundPlay)
      .method("BombSound", &MoveTarget::BombSound);
}

namespace {

SoundController* sound() { return SoundController::Instance; }
// The z component of the rotation quaternion of a turn by `degrees` about z.
float quaternionZ(float degrees) {
  // The angle is brought into 0 to 360 first, so the half angle stays below 180 and the sine is
  // not negative. For -90 that gives 270, a half angle of 135 and a result of about 0.707.
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  return std::sin(d * 0.5f * kDeg2Rad);
}
void show(Entity* e, bool on) {
  if (e) e->SetActive(on);
}

}  // namespace

// The target is looked up here, ahead of Start, which already needs it for aiming.
void MoveTarget::Awake() {
  target = FindEntity("Player");
  fireMouse = OnMainCamera<FireMouse>();
  uIManage = OnMainCamera<UIManage>();
  if (fireMouse) Slider = fireMouse->Slider;
}

void MoveTarget::Start() {
  // Gives 0 to 5, a child index that LookUpCheck uses; it is drawn for every tag but matters to
  // "roket2" alone.
  followPartInt = Random::Range(0, 6);
  // A bomb keeps the rotation it was given and has no picture to switch on here.
  if (entity().tag == "bomb") return;
  Entity* aim = target ? target->GetChild(5) : nullptr;
  // With no target or no such child the aim falls back to the world origin.
  const Vec3 a = aim ? aim->position() : Vec3{};
  const Vec3 o = entity().position();
  // Flight follows the object's own x axis, so turning about z is all the aiming there is. An aim
  // point 3 right and 3 up of the object gives 45 degrees.
  const float deg = std::atan2(a.y - o.y, a.x - o.x) * kRad2Deg;
  Vec3 e = entity().eulerAngles();
  entity().setEulerAngles({e.x, e.y, deg});
  show(entity().GetChild(0), true);
}

void MoveTarget::Move(float speed) { entity().Translate({speed * Time::deltaTime(), 0, 0}); }

void MoveTarget::Update() {
  const std::string& tag = entity().tag;
  if (tag == "roket") {
    if (ISmove) Move(20);
  } else if (tag == "roket2") {
    if (ISmove) {
      // Turning comes before moving, so this frame's step already follows the new heading.
      LookUpCheck();
      Move(8);
    }
  } else if (tag == "sword") {
    if (ISmove) Move(25);
  } else if (tag == "spike") {
    if (ISmove) {
      // The child spins on its own while the parent flies straight. The sine lies between 0 and 1,
      // so a frame turns it by -3 to -2: -3 at a world rotation of 0, -2 at 180.
      if (Entity* star = entity().GetChild(0)) star->Rotate({0, 0, quaternionZ(entity().worldRotation()) - 3});
      Move(20);
    }
  } else if (tag == "bomb") {
    auto* body = entity().GetComponent<Rigidbody2D>();
    // The fuse waits until the body is no longer kinematic. Clearing ISmove makes it start once;
    // otherwise every later frame would schedule another blast.
    if (ISmove && body && !body->isKinematic()) {
      ISmove = false;
      Invoke("BombBlast", 1.5f);
    }
  }
  // A stuck blade has ISmove cleared and is left to its own timer, even if the part carries it out
  // of view.
  if (ISmove && (tag == "sword" || tag == "spike") && OutsidePlayArea()) Destroy(&entity());
}

// Compares the distance from the camera's centre on each axis with half the view plus the margin.
// With a size of 5 and an aspect of 0.5 the limits are 6.5 up or down and 4 to either side.
// Without a main camera nothing counts as outside.
bool MoveTarget::OutsidePlayArea() const {
  Camera* cam = Camera::main();
  if (!cam) return false;
  const Vec3 c = cam->entity().position();
  const float halfH = cam->orthographicSize + kPlayAreaMargin;
  const float halfW = cam->orthographicSize * cam->aspect() + kPlayAreaMargin;
  const Vec3 p = entity().position();
  return std::fabs(p.x - c.x) > halfW || std::fabs(p.y - c.y) > halfH;
}

// Heads for the part's present position on each call, so the rocket follows a moving target. If
// the part is missing it keeps its last heading.
void MoveTarget::LookUpCheck() {
  Entity* part = target ? target->GetChild(static_cast<size_t>(followPartInt)) : nullptr;
  if (!part) return;
  const Vec3 p = part->position();
  const Vec3 o = entity().position();
  const float deg = std::atan2(p.y - o.y, p.x - o.x) * kRad2Deg;
  // An object with a physics body is turned through that body, and the transform is set directly
  // just when there is none.
  if (auto* body = entity().GetComponent<Rigidbody2D>()) body->setRotation(deg);
  else entity().setEulerAngles({0, 0, deg});
}

void MoveTarget::OnCollisionEnter2D(const Collision2D& col) {
  Entity* other = col.gameObject;
  if (!other) return;
  const std::string& tag = entity().tag;
  // Bombs are left out on purpose of this test: they go on taking contacts after the fuse is
  // armed, so the part touched last is the one the blast pushes.
  const bool flies = tag == "sword" || tag == "spike" || tag == "roket" || tag == "roket2";
  // A blade that stuck or a rocket that went off keeps no further contacts of the same step.
  if (flies && !ISmove) return;
  const bool isBody = other->tag == "body";
  if (isBody) {
    // Must be set before the branches below, because Roket reads it within this same call.
    ColOBG = other;
    SoundPlay();
    // A bomb makes no cry on contact, as BombBlast draws its own one-in-four chance.
    if (tag != "bomb" && Random::Range(0, 4) == 0 && sound()) sound()->OnPlayerHit();
  }
  if (tag == "sword" || tag == "spike") {
    // Contacts with anything but a body part leave the blade flying and able to hit later.
    if (!isBody) return;
    const int coinsBefore = Prefs::GetInt("coins");
    SliderValue();
    HitFeedback::Report(other, entity().position().xy(), Prefs::GetInt("coins") - coinsBefore, HitWeight(Kind::Blade));
    ISmove = false;
    if (auto* body = entity().GetComponent<Rigidbody2D>()) {
      // The body is taken out of the simulation and its collider switched off before the blade is
      // attached, so that it rides along with the part and causes no more contacts.
      body->setKinematic(true);
      body->freezeAll();
    }
    if (auto* own = entity().GetComponent<Collider2D>()) own->setEnabled(false);
    entity().SetParent(other, true);
    // The fade starts at 3 seconds and the removal comes at 5, which leaves 2 seconds for the fade
    // to show.
    Invoke("SelfDestroy", 5);
    Invoke("FadeOut", 3);
  } else if (tag == "roket" || tag == "roket2") {
    Log::info(other->tag);
    // Any contact sets a rocket off, not just a body part. ColOBG is then still empty, so Roket
    // shows the explosion without a push, bar change or coins.
    ISmove = false;
    Roket();
  }
}

// Stops all children of the part's parent, the part itself included, so old motion does not mix
// with the push that follows. A null part or one without a parent is ignored.
void MoveTarget::StopParts(Entity* part) {
  if (Entity* parent = part ? part->parent() : nullptr)
    for (Entity* c : parent->children())
      if (auto* body = c->GetComponent<Rigidbody2D>()) body->setVelocity({0, 0});
}

void MoveTarget::Roket() {
  if (ColOBG) {
    StopParts(ColOBG.get());
    if (auto* body = ColOBG->GetComponent<Rigidbody2D>()) body->AddForce(entity().up() * -2000.0f);
    const int coinsBefore = Prefs::GetInt("coins");
    SliderValue();
    HitFeedback::Report(ColOBG.get(), entity().position().xy(), Prefs::GetInt("coins") - coinsBefore, HitWeight(Kind::Rocket));
  }
  // The indexes rely on the order of the children: 0 and 1 are hidden and 2 is the blast.
  if (entity().childCount() >= 3) {
    show(entity().GetChild(0), false);
    show(entity().GetChild(1), false);
    Entity* blast = entity().GetChild(2);
    show(blast, true);
    // Detached so that the blast does not go away with the rocket when SelfDestroy runs 2 seconds
    // later.
    blast->SetParent(nullptr, true);
    if (auto* own = entity().GetComponent<Collider2D>()) own->setEnabled(false);
    if (auto* body = entity().GetComponent<Rigidbody2D>()) body->setKinematic(true);
    Invoke("SelfDestroy", 2);
  }
}

void MoveTarget::BombBlast() {
  BombSound();
  if (Random::Range(0, 4) == 0 && sound()) sound()->OnPlayerHit();
  // A bomb that touched no body part still shows and sounds its blast, but pushes nothing and
  // scores nothing.
  if (ColOBG) {
    StopParts(ColOBG.get());
    if (auto* body = ColOBG->GetComponent<Rigidbody2D>()) body->AddForce(entity().up() * -5000.0f);
    const int coinsBefore = Prefs::GetInt("coins");
    SliderValue();
    // The hit is reported at the part's position, where blades and rockets report their own, since
    // the bomb may have moved away from the part by now.
    HitFeedback::Report(ColOBG.get(), ColOBG->position().xy(), Prefs::GetInt("coins") - coinsBefore, HitWeight(Kind::Bomb));
  }
  if (auto* sr = entity().GetComponent<SpriteRenderer>()) sr->setEnabled(false);
  // Layer 6 bombs keep a picture in child 0 and the blast in child 1; on other layers the blast is
  // child 0 and the sprite hidden above is the picture.
  if (entity().layer == 6) {
    show(entity().GetChild(0), false);
    Entity* blast = entity().GetChild(1);
    show(blast, true);
    if (blast) blast->SetParent(nullptr, true);
  } else {
    Entity* blast = entity().GetChild(0);
    show(blast, true);
    if (blast) blast->SetParent(nullptr, true);
  }
  if (auto* own = entity().GetComponent<Collider2D>()) own->setEnabled(false);
  if (auto* body = entity().GetComponent<Rigidbody2D>()) body->setKinematic(true);
  Invoke("SelfDestroy", 2);
}

// Sets a flag on the animator of child 0 and nothing else; the removal is a separate timer.
void MoveTarget::FadeOut() {
  if (Entity* picture = entity().GetChild(0))
    if (auto* anim = picture->GetComponent<Animator>()) anim->SetBool("play", true);
}

void MoveTarget::SelfDestroy() { Destroy(&entity()); }

void MoveTarget::SliderValue() {
  if (UIManage::IsGameOver || !UIManage::IsGamePlay) return;
  // Read before the bar is lowered, so a win needs one more hit after the bar has reached 0.
  // Setting the two flags closes the step, so the level goes up once.
  if (FireMouse::BarValue(Slider) == 0) {
    UIManage::IsGameOver = true;
    UIManage::IsGamePlay = false;
    if (uIManage && uIManage->GameOverPanel) uIManage->GameOverPanel->SetActive(true);
    Prefs::Add("level", 1);
    if (fireMouse) fireMouse->ShowWonFace(target);
  }
  // The amounts are the chosen weapon's when it throws or launches objects.
  const Weapon* chosen = weapons::Chosen();
  // The weapon chosen at the moment of the hit decides the amounts, not the one chosen at the
  // throw. If a gun is chosen before a bomb goes off, the blast changes neither bar nor coins.
  if (!chosen || chosen->spawns != Spawn::Template) return;
  FireMouse::LowerBar(Slider, chosen->bar);
  Prefs::Add("coins", chosen->coins);
}

float MoveTarget::HitWeight(Kind kind) const {
  // A star never weighs more than the plainest blade, whichever blade is chosen.
  if (kind == Kind::Blade && entity().tag == "spike") return weapons::FirstOf(kind).weight;
  return weapons::ChosenOr(kind).weight;
}

// Contact sounds leave out bombs, whose impact sound BombSound plays at the blast instead. With no
// chosen weapon both stay silent.
void MoveTarget::SoundPlay() {
  const Weapon* chosen = weapons::Chosen();
  if (chosen && chosen->kind != Kind::Bomb) weapons::Play(chosen->impact);
}

void MoveTarget::BombSound() {
  const Weapon* chosen = weapons::Chosen();
  if (chosen && chosen->kind == Kind::Bomb) weapons::Play(chosen->impact);
}
