#pragma once
// A thrown knife. It shows the knife skin in use with a collider fitted to it,
// flies upwards when the player taps, sticks in the target log and turns with
// it, and ends the level when it strikes a knife already stuck in the log (or
// anything tagged "kin2"): it tumbles away and the game over follows 0.5 s later.
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/physics/ParticleSystem.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Sprite.h"
#include "platform/render/SpriteRenderer.h"

class kinfe : public vt::Component {
  VT_COMPONENT(kinfe)

  int childIndex = 0;

 private:
  vt::Ref<vt::Rigidbody2D> rig;  // the knife's own body, found on its first frame

 public:
  float force = 0;  // size of the upward impulse of a throw

  // The knife made last; set when a knife is created.
  static inline vt::Ref<kinfe> Instance;

 private:
  bool kinfColled = false;  // answers taps; cleared when it strikes a knife

 public:
  vt::Ref<vt::ParticleSystem> partical1;  // played whenever the knife touches the log
  bool KinfeCollede = false;              // the knife has struck a knife

 private:
  vt::Ref<vt::SpriteRenderer> sp;

 public:
  bool kinfSound = false;   // the knife-on-knife sound has not played yet for this knife
  bool KinfDotwn = false;   // the knife is still good
  vt::Vec3 moveToPosition;  // where a failed knife goes (world)
  vt::Vec3 rotateToAngles;  // what a failed knife turns to (Euler degrees; whole turns count)
  float duration = 1;       // seconds of the failed knife's move
  float duration1 = 1;      // seconds of the failed knife's turn

 private:
  vt::Ref<vt::PolygonCollider2D> polygonCollider2D;

 public:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnCollisionEnter2D(const vt::Collision2D& collision) override;

  // Shows the game-over panel (run 0.5 s after the knife strikes a knife).
  void DelaGameOver();

  // Whether a tap now gives this knife its impulse.
  bool answersTaps() const { return kinfColled; }
  vt::Rigidbody2D* body() const { return rig.get(); }

  // The picture of the knife skin in use, from the knife store of the scene;
  // false when there is no store (or it has no pictures).
  static bool SelectedSkin(vt::Sprite& out);
  // Replaces path 0 of a polygon collider with a sprite's outline.
  static void FitCollider(vt::PolygonCollider2D* collider, const vt::Sprite& sprite);

 private:
  void Stick(vt::Entity& log);
  void Fail();
  void KeepTumbling();

  bool thrown_ = false;    // the throw has been heard
  vt::Vec3 failedAt_;      // where the tumble started
  float failedTurn_ = 0;   // and the knife's turn then
};
