// The weapon table against the weapon range's rules, weapon by weapon: each
// row's values, and what one press with each weapon does in the real scene
// (what it spawns, the sound it makes, what follows the pointer, when an
// automatic gun's first bullet leaves).
#include <gtest/gtest.h>

#include <string>

#include "Scripts/SoundController.h"
#include "Scripts/WeaponTable.h"
#include "WeaponRange.h"
#include "platform/audio/AudioSource.h"

using namespace vt;
using sandbox_test::countNamed;
using sandbox_test::Range;
using weapons::Kind;
using weapons::Spawn;
using SC = SoundController;

namespace {

// A null Sound marks a row that has no sound for that event, and is compared with the table's
// field like any other value.
constexpr weapons::Sound none = nullptr;

// One weapon as the game's rules give it.
struct Rule {
  // Used only in the trace text of a failure; the weapon table itself is not checked against it.
  const char* what;
  Kind kind;
  int count;               // copies per press, bullets per shot
  bool follows;            // a held bomb follows the pointer
  weapons::Sound launch;   // at the press
  weapons::Sound contact;  // a thrown object on a body part
  // The weapon table has a single impact field for both this and contact. The row's kind decides
  // which of the two is compared with it, so a bomb's row leaves contact empty and the other rows
  // leave blast empty.
  weapons::Sound blast;    // a bomb going off
  weapons::Sound shot;     // per volley or automatic shot
  float bar;
  int coins;
  // With 1, each hit pays; the bubble gun's 50 is the only other value in the rows.
  int hitsPerPay;
  int magazine;
  // Rows with an empty magazine hold -1, since 0 is a real value here: the pistol uses it.
  int magTemplate;
  // Seconds between automatic shots, and also the wait before the first one; 0 for weapons that do
  // not fire by themselves while held.
  float interval;
  float reloadPause;
  float push;        // a bullet's push on the part it hits
  bool everyHit;     // every bullet hit plays the hit sound
  int price;
  // Kept apart from launch because the two can differ: the burst gun has no launch sound, yet its
  // first volley leaves with the press and starts a clip.
  const char* pressClip;  // the clip a press starts on the idle main source ("": none)
};

// clang-format off
const Rule kRules[] = {
  {"knife",          Kind::Blade,     1, false, &SC::OnThrowc,     &SC::OnTic,         none,             none,                0.005f,  1,  1,  0,  -1, 0,     0,    0,    false, 50,   "sandbox/throw"},
  {"knife",          Kind::Blade,     1, false, &SC::OnThrowc,     &SC::OnTic,         none,             none,                0.005f,  1,  1,  0,  -1, 0,     0,    0,    false, 100,  "sandbox/throw"},
  {"combat knife",   Kind::Blade,     1, false, &SC::OnThrowc,     &SC::OnTic,         none,             none,                0.009f,  2,  1,  0,  -1, 0,     0,    0,    false, 200,  "sandbox/throw"},
  {"star",           Kind::Blade,     1, false, &SC::OnSpaine,     &SC::OnTic,         none,             none,                0.012f,  3,  1,  0,  -1, 0,     0,    0,    false, 300,  "sandbox/spin_throw"},
  {"star",           Kind::Blade,     1, false, &SC::OnSpaine,     &SC::OnTic,         none,             none,                0.012f,  3,  1,  0,  -1, 0,     0,    0,    false, 400,  "sandbox/spin_throw"},
  {"sword",          Kind::Blade,     1, false, &SC::OnSword,      &SC::OnTic,         none,             none,                0.012f,  2,  1,  0,  -1, 0,     0,    0,    false, 500,  "sandbox/sword_swing"},
  {"grenade",        Kind::Bomb,      1, true,  none,              none,               &SC::Ongrenade,   none,                0.015f,  2,  1,  0,  -1, 0,     0,    0,    false, 500,  ""},
  {"sticky grenade", Kind::Bomb,      1, true,  none,              none,               &SC::Ongrenade,   none,                0.015f,  2,  1,  0,  -1, 0,     0,    0,    false, 600,  ""},
  {"cluster bomb",   Kind::Bomb,      1, true,  none,              none,               &SC::Ongrenade,   none,                0.015f,  2,  1,  0,  -1, 0,     0,    0,    false, 700,  ""},
  {"gas bomb",       Kind::Bomb,      1, false, none,              none,               &SC::OnGaseBlast, none,                0.015f,  2,  1,  0,  -1, 0,     0,    0,    false, 800,  ""},
  {"rocket",         Kind::Rocket,    1, false, &SC::OnRoketLonch, &SC::OnRocketshoot, none,             none,                0.01f,   2,  1,  0,  -1, 0,     0,    0,    false, 900,  "sandbox/rocket_launch"},
  {"homing rockets", Kind::Rocket,    3, false, none,              &SC::OnRocketshoot, none,             none,                0.005f,  2,  1,  0,  -1, 0,     0,    0,    false, 1000, ""},
  {"pistol",         Kind::Pistol,    1, false, &SC::Onpistol,     none,               none,             none,                0.005f,  1,  1,  6,  0,  0,     0,    1000, false, 1000, "sandbox/pistol"},
  {"burst gun",      Kind::Burst,     3, false, none,              none,               none,             &SC::Onshot3,        0.005f,  1,  1,  6,  1,  0,     1,    1000, false, 2000, "sandbox/shotgun"},
  {"rifle",          Kind::Automatic, 1, false, none,              none,               none,             &SC::OnsingalShots2, 0.005f,  1,  1,  20, 2,  0.16f, 1.5f, 1000, false, 3000, ""},
  {"scoped rifle",   Kind::Automatic, 1, false, none,              none,               none,             &SC::OnsingalShots,  0.005f,  1,  1,  30, 2,  0.1f,  1.5f, 1000, false, 4000, ""},
  {"machine gun",    Kind::Automatic, 1, false, none,              none,               none,             &SC::OnM249,         0.06f,   20, 1,  4,  1,  1,     1.5f, 5000, true,  5000, ""},
  {"bubble gun",     Kind::Bubble,    0, false, none,              none,               none,             none,                0.0001f, 1,  50, 0,  -1, 0,     0,    0,    false, 5000, ""},
};
// clang-format on

bool isGun(Kind k) { return k == Kind::Pistol || k == Kind::Burst || k == Kind::Automatic || k == Kind::Bubble; }

// Names the row in failure messages, for example "weapon 3 (star)" for index 3.
std::string trace(int i) { return "weapon " + std::to_string(i) + " (" + kRules[i].what + ")"; }

// Pads the number to two digits, as the scene's names need: 3 gives "W03" and 12 gives "W12".
std::string templateName(int i) { return (i < 10 ? "W0" : "W") + std::to_string(i); }

}  // namespace

// A row's position in kRules is its weapon number, so the order of the rows matters. The sizes are
// compared first, because a weapon added to the table without a row here would otherwise go
// unchecked. Find must give null just outside both ends, at -1 and at 18.
TEST(WeaponTable, EachRowHoldsItsWeaponsRules) {
  ASSERT_EQ(weapons::All().size(), std::size(kRules));
  EXPECT_EQ(weapons::Find(-1), nullptr);
  EXPECT_EQ(weapons::Find(static_cast<int>(std::size(kRules))), nullptr);
  for (int i = 0; i < static_cast<int>(std::size(kRules)); ++i) {
    SCOPED_TRACE(trace(i));
    const Rule& r = kRules[i];
    const weapons::Weapon* w = weapons::Find(i);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->kind, r.kind);
    EXPECT_EQ(weapons::IsGun(*w), isGun(r.kind));
    // Derived from the kind instead of being stored in each row: the bubble gun spawns bubbles,
    // the other guns bullets, and everything else copies of its own template.
    const Spawn spawns = r.kind == Kind::Bubble ? Spawn::Bubbles : isGun(r.kind) ? Spawn::Bullets : Spawn::Template;
    EXPECT_EQ(w->spawns, spawns);
    EXPECT_EQ(w->count, r.count);
    EXPECT_EQ(w->followsPointer, r.follows);
    EXPECT_EQ(w->turnsToAim, r.kind == Kind::Automatic || r.kind == Kind::Bubble) << "guns 14 to 17 turn every frame";
    EXPECT_TRUE(w->launch == r.launch);
    // Bombs are checked against their blast sound, all other kinds against their contact sound,
    // which is null for guns.
    EXPECT_TRUE(w->impact == (r.kind == Kind::Bomb ? r.blast : r.contact));
    EXPECT_TRUE(w->shot == r.shot);
    EXPECT_FLOAT_EQ(w->bar, r.bar);
    EXPECT_EQ(w->coins, r.coins);
    EXPECT_EQ(w->hitsPerPay, r.hitsPerPay);
    EXPECT_EQ(w->magazine, r.magazine);
    EXPECT_EQ(w->magTemplate, r.magTemplate);
    EXPECT_FLOAT_EQ(w->interval, r.interval);
    EXPECT_FLOAT_EQ(w->reloadPause, r.reloadPause);
    EXPECT_FLOAT_EQ(w->push, r.push);
    EXPECT_EQ(w->everyHitSounds, r.everyHit);
    EXPECT_EQ(w->price, r.price);
  }
}

// Each weapon gets a new Range, so no gun, bomb or shot count carries over from the one before.
// After the shared press the checks branch by kind: thrown objects by their copies, guns by their
// bullets, then bombs by how they follow the pointer and automatic guns by their timing.
TEST(WeaponTable, OnePressUsesEachWeaponByItsRules) {
  for (int i = 0; i < static_cast<int>(std::size(kRules)); ++i) {
    SCOPED_TRACE(trace(i));
    const Rule& rule = kRules[i];
    Range r(i);
    ASSERT_TRUE(r.loaded) << r.w.log();
    AudioSource* main = SoundController::Instance->aSource.get();
    ASSERT_NE(main, nullptr);
    // Whatever the scene started is stopped and its clip cleared. The clip found after the press
    // is then the press's own, and a row with an empty pressClip can expect an empty name.
    main->Stop();
    main->clip = AudioClip{};

    // Counted before the press, so that the difference below holds only the bullets the press
    // added.
    const int bullets = countNamed("Bullet");
    r.pointer.down(Range::kBeside);
    r.w.frames(1);
    EXPECT_EQ(main->clip.name(), rule.pressClip) << "the press's sound";
    if (!isGun(rule.kind)) {
      EXPECT_EQ(countNamed(templateName(i)), rule.count) << "copies of the weapon's template";
      EXPECT_FALSE(r.fire().Gun);
      EXPECT_EQ(static_cast<bool>(r.fire().Bomb), rule.kind == Kind::Bomb) << "a bomb is held";
    } else {
      ASSERT_TRUE(r.fire().Gun);
      EXPECT_EQ(r.fire().Gun->name, templateName(i));
      // Only the pistol and the burst gun fire in the frame of the press, 1 and 3 bullets. An
      // automatic gun has a count of 1 too, but its first bullet waits for the interval, so 0 is
      // expected here.
      const int atPress = rule.kind == Kind::Pistol || rule.kind == Kind::Burst ? rule.count : 0;
      EXPECT_EQ(countNamed("Bullet") - bullets, atPress) << "bullets at the press";
      // BubbleGun must refer to the held gun for the bubble gun, and must not for any other gun.
      EXPECT_EQ(r.fire().BubbleGun == r.fire().Gun, rule.kind == Kind::Bubble);
    }

    if (rule.kind == Kind::Bomb) {
      const Vec3 before = r.fire().Bomb->position();
      // The move is 0.5 on both axes, a distance of sqrt(0.25 + 0.25) = 0.7071. A bomb that
      // follows must cover it within one frame, while the gas bomb must not move at all.
      r.pointer.move(Range::kBeside + Vec2{0.5f, 0.5f});
      r.w.frames(1);
      const float moved = (r.fire().Bomb->position() - before).length();
      if (rule.follows) EXPECT_NEAR(moved, 0.7071f, 0.01f) << "follows the pointer";
      else EXPECT_EQ(moved, 0.0f) << "stays where it was spawned";
    }
    if (rule.kind == Kind::Automatic) {
      // The two waits end at 0.8 and 1.2 intervals. For the rifle's 0.16 s that is 0.128 s, before
      // the first shot, and 0.192 s, after it but well before a second one at 0.32 s. The pointer
      // stays down throughout, so the gun keeps firing.
      r.w.seconds(rule.interval * 0.8);
      EXPECT_EQ(r.fire().bulletCnt, 0) << "nothing before the first interval";
      r.w.seconds(rule.interval * 0.4);
      EXPECT_EQ(r.fire().bulletCnt, 1) << "the first shot at the end of the interval";
    }
    r.pointer.up(Range::kBeside);
    r.w.frames(1);
  }
}
