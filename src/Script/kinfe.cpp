/*
 * A knife goes from tap to impulse to contact, and the tag of what it touches decides between
 * Stick and Fail. Start looks up the components and arms the flags that the later steps test. Fail
 * clears those flags, starts the tumble and schedules DelaGameOver, which hands the motion to a
 * debris copy before it asks Level_Maneger for the game over.
 */
#include "Script/kinfe.h"

#include "Script/KnifeDebris.h"
#include "Script/KnifeFx.h"
#include "Script/LevelScript.h"
#include "Script/Level_Maneger.h"
#include "Script/SoundManeger.h"
#include "Script/StoreManage.h"
#include "platform/core/Entity.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Tween.h"
#include "platform/input/Input.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/ui/EventSystem.h"

VT_REGISTER(kinfe) {
  t.field("childIndex", &kinfe::childIndex)
      .field("force", &kinfe::force)
      .field("partical1", &kinfe::partical1)
      .field("KinfeCollede", &kinfe::KinfeCollede)
      .field("kinfSound", &kinfe::kinfSound)
      .field("KinfDotwn", &kinfe::KinfDotwn)
      .field("moveToPosition", &kinfe::moveToPosition)
      .field("rotateToAngles", &kinfe::rotateToAngles)
      .field("duration", &kinfe::duration)
      .field("duration1", &kinfe::duration1)
      .method("DelaGameOver", &kinfe::DelaGameOver);
}

// Writes out only on success, so on false the caller's sprite keeps its old value and Start goes
// on with the picture the renderer already had.
bool kinfe::SelectedSkin(vt::Sprite& out) {
  StoreManage* store = StoreManage::instence.get();
  if (!store) return false;
  vt::Sprite skin = store->knifeImage(vt::Prefs::GetInt("selected"));
  if (!skin.valid()) return false;
  out = skin;
  return true;
}

// An outline needs at least three points to enclose an area; with fewer, or with no sprite, the
// collider keeps its present shape. The comparison avoids setting a path that is already in place.
void kinfe::FitCollider(vt::PolygonCollider2D* collider, const vt::Sprite& sprite) {
  if (!collider || !sprite.valid()) return;
  auto paths = sprite.outline();
  if (paths.empty() || paths[0].size() < 3) return;
  if (collider->pathCount() > 0 && collider->GetPath(0) == paths[0]) return;  // fitted already
  collider->SetPath(0, std::move(paths[0]));
}

void kinfe::Awake() { Instance = this; }

void kinfe::OnDestroy() {
  if (Instance.get() == this) Instance = nullptr;
}

// The flags are armed here and not in Awake, so a new knife ignores taps until its first frame,
// when its body is known too.
void kinfe::Start() {
  kinfSound = true;
  KinfDotwn = true;
  polygonCollider2D = entity().GetComponent<vt::PolygonCollider2D>();
  sp = entity().GetComponent<vt::SpriteRenderer>();
  rig = entity().GetComponent<vt::Rigidbody2D>();
  kinfColled = true;
  if (vt::SpriteRenderer* r = sp.get()) {
    vt::Sprite skin;
    if (SelectedSkin(skin)) r->sprite = skin;
    FitCollider(polygonCollider2D.get(), r->sprite);
  }
}

void kinfe::Update() {
  // While a UI element is selected the tap is taken as meant for it, and no knife is thrown.
  if (vt::EventSystem::currentSelectedGameObject()) return;
  if (!kinfColled || !vt::Input::GetMouseButtonDown()) return;
  if (vt::Rigidbody2D* r = rig.get()) r->AddForce({0, force}, vt::ForceMode2D::Impulse);
  // thrown_ limits the throw effect to the first tap, while the impulse above is given on each
  // accepted tap.
  if (!thrown_) KnifeFx::Thrown();
  thrown_ = true;
}

void kinfe::OnCollisionEnter2D(const vt::Collision2D& collision) {
  if (!collision.collider) return;
  vt::Entity& other = collision.collider->entity();
  if (other.tag == "obs") {
    if (vt::ParticleSystem* p = partical1.get()) p->Play();
    // A knife that has already failed may still brush the log as it falls; KinfDotwn keeps it from
    // sticking then.
    if (KinfDotwn) Stick(other);
  }
  if (other.tag == "kin" || other.tag == "kin2") {
    Fail();
    KnifeFx::Clash({collision.point.x, collision.point.y, 0});
  }
}

// The log bumps away from the hit, the knife stops and turns with the log from now on.
void kinfe::Stick(vt::Entity& touched) {
  LevelScript* level = LevelScript::instance.get();
  vt::Entity* log = level && level->obstical ? level->obstical.get() : &touched;
  vt::EntityRef logRef = log;
  // The second move is relative to where the first ended, so a log at y 1.0 goes to 1.15 and back
  // to 1.0. The callback holds a reference and tests it, because the log may be destroyed during
  // the 0.05 s.
  vt::Tween::MoveY(*log, log->position().y + 0.15f, 0.05f).OnComplete([logRef] {
    if (vt::Entity* l = logRef.get()) vt::Tween::MoveY(*l, l->position().y - 0.15f, 0.05f);
  });
  if (vt::Rigidbody2D* r = rig.get()) r->setKinematic(true);
  entity().SetParent(&touched, true);
}

// Struck a knife: the log lets it fall through, it tumbles away, and the game is over soon.
void kinfe::Fail() {
  KinfDotwn = false;
  // One knife can touch several others, and kinfSound lets only the first clash be heard.
  if (kinfSound) {
    if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(s->KinfekinfeClip);
    kinfSound = false;
  }
  KinfeCollede = true;
  if (LevelScript* level = LevelScript::instance.get())
    if (vt::Entity* log = level->obstical.get())
      if (auto* circle = log->GetComponent<vt::CircleCollider2D>()) circle->setTrigger(true);
  vt::Rigidbody2D* r = rig.get();
  if (r) r->setGravityScale(0.5f);
  kinfColled = false;
  // Taken before the tweens start, since KeepTumbling works out the average speed and the spin
  // from these values.
  failedAt_ = entity().position();
  failedTurn_ = entity().eulerAngles().z;
  vt::Tween::MoveTo(entity(), moveToPosition, duration).SetEase(vt::Ease::Linear);
  vt::Tween::RotateTo(entity(), rotateToAngles, duration1).SetEase(vt::Ease::Linear);
  // This delay and kAfter in KeepTumbling must be changed together, or the copy would go on at the
  // wrong speed.
  Invoke("DelaGameOver", 0.5f);
}

void kinfe::DelaGameOver() {
  KeepTumbling();
  if (SoundManager* s = SoundManager::Instance.get()) s->PlaySound(s->gameOverClip);
  if (Level_Maneger* m = Level_Maneger::instance.get()) m->GameOver();
}

// The game over removes the level with this knife: a copy of it goes on with
// the tumble where the knife is now, so the clash stays on screen while the
// game-over panel comes up.
void kinfe::KeepTumbling() {
  constexpr float kAfter = 0.5f;  // seconds of the tumble already run, as scheduled
  const float moveLeft = duration - kAfter;
  const vt::Vec3 here = entity().position();
  vt::Vec2 v{};
  // Covers the remaining distance in the remaining time: with duration 1, a knife at y -1 bound
  // for y -4 has 0.5 s left, giving -6 units/s. With 0.05 s or less left that division would blow
  // up, so the average speed of the whole move is used; a zero duration leaves the copy without
  // speed.
  if (moveLeft > 0.05f) v = (moveToPosition - here).xy() * (1 / moveLeft);
  else if (duration > 0) v = (moveToPosition - failedAt_).xy() * (1 / duration);
  // Degrees per second over the whole turn: from 90 to 720 in 1 s gives 630.
  float spin = 0;
  if (duration1 > 0) spin = (rotateToAngles.z - failedTurn_) / duration1;
  // A duration of 1 gives 0.5 + 0.3 = 0.8 s; short moves are held at 0.6 s so that the copy can
  // still be seen.
  const float life = (moveLeft > 0.3f ? moveLeft : 0.3f) + 0.3f;
  KnifeDebris::Launch(entity(), v, spin, 0, life);
}
