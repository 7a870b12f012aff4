// The gun patterns on the real scene: single shots with a six-shot magazine,
// three-bullet volleys, automatic fire with reloads and pauses, one fire
// sequence per automatic gun however it is swapped, the machine gun's push and
// magazine, and one shot counter shared by every gun.
#include <gtest/gtest.h>

#include "Scripts/MoveBullet.h"
#include "WeaponRange.h"
#include "platform/render/SpriteRenderer.h"

using namespace vt;
using sandbox_test::Blocks;
using sandbox_test::countNamed;
using sandbox_test::countTagged;
using sandbox_test::Range;

namespace {

// Bullets and dropped magazines that one press adds.
struct PressResult {
  int bullets = 0;
  int mags = 0;
};

PressResult pressOnce(Range& r) {
  const int bullets = countNamed("Bullet"), mags = countTagged("mag");
  r.pointer.down(Range::kBeside);
  r.w.frames(1);
  PressResult out{countNamed("Bullet") - bullets, countTagged("mag") - mags};
  r.pointer.up(Range::kBeside);
  r.w.frames(1);
  return out;
}

Entity* drawnMagazine(Range& r) {
  Entity* facing = r.fire().Gun->GetChild(r.fire().IsGunRight ? 0 : 2);
  return facing->GetChild(0);
}

}  // namespace

TEST(Gun, PressesFireTheirBulletsAndTheSeventhReloads) {
  struct Case {
    int weapon;
    int perPress;
    const char* magazine;
  };
  for (Case c : {Case{12, 1, "sandbox/fx/magazine_pistol"}, Case{13, 3, "sandbox/fx/magazine_mg"}}) {
    SCOPED_TRACE("weapon " + std::to_string(c.weapon));
    Range r(c.weapon);
    ASSERT_TRUE(r.loaded) << r.w.log();
    for (int press = 1; press <= 6; ++press) {
      PressResult p = pressOnce(r);
      EXPECT_EQ(p.bullets, c.perPress) << "press " << press;
      EXPECT_EQ(p.mags, 0) << "press " << press;
    }
    EXPECT_EQ(r.fire().bulletCnt, 6);
    PressResult reload = pressOnce(r);
    EXPECT_EQ(reload.bullets, 0) << "press 7 reloads";
    EXPECT_EQ(reload.mags, 1);
    EXPECT_EQ(r.fire().bulletCnt, 0);
    Entity* dropped = nullptr;
    World::get().forEachEntity([&](Entity& e) {
      if (e.isLive() && e.tag == "mag") dropped = &e;
    });
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(dropped->GetComponent<SpriteRenderer>()->sprite.name(), c.magazine);
    EXPECT_EQ(pressOnce(r).bullets, c.perPress) << "press 8 fires again";
  }
}

TEST(Gun, TheBurstGunShowsItsMagazineAgainASecondAfterTheReload) {
  Range r(13);
  ASSERT_TRUE(r.loaded) << r.w.log();
  for (int press = 0; press < 6; ++press) pressOnce(r);
  r.pointer.down(Range::kBeside);
  r.w.frames(1);
  EXPECT_FALSE(drawnMagazine(r)->activeSelf()) << "hidden during the reload";
  EXPECT_FALSE(r.fire().IsFireCreat);
  r.pointer.up(Range::kBeside);  // let go at once: only MagShow brings the flag back
  r.w.seconds(0.9);
  EXPECT_FALSE(drawnMagazine(r)->activeSelf());
  r.w.seconds(0.15);
  EXPECT_TRUE(drawnMagazine(r)->activeSelf());
  EXPECT_TRUE(r.fire().IsFireCreat);
}

TEST(Gun, AutomaticGunsEmptyTheirMagazineThenPauseAndFireOnWhileHeld) {
  struct Case {
    int weapon;
    int magazine;
    float interval;
    const char* mag;
  };
  for (Case c : {Case{14, 20, 0.16f, "sandbox/fx/magazine_rifle"}, Case{15, 30, 0.1f, "sandbox/fx/magazine_rifle"},
                 Case{16, 4, 1.0f, "sandbox/fx/magazine_mg"}}) {
    SCOPED_TRACE("weapon " + std::to_string(c.weapon));
    Range r(c.weapon);
    ASSERT_TRUE(r.loaded) << r.w.log();
    r.pointer.down(Range::kBeside);
    const double empty = c.magazine * c.interval;  // the last shot of the magazine
    r.w.seconds(empty - c.interval * 0.5);
    EXPECT_EQ(r.fire().bulletCnt, c.magazine - 1);
    r.w.seconds(c.interval * 0.9);
    EXPECT_EQ(r.fire().bulletCnt, c.magazine);
    EXPECT_EQ(countTagged("mag"), 0);
    r.w.seconds(c.interval);  // the next step reloads
    EXPECT_EQ(r.fire().bulletCnt, 0);
    ASSERT_EQ(countTagged("mag"), 1);
    World::get().forEachEntity([&](Entity& e) {
      if (e.isLive() && e.tag == "mag") { EXPECT_EQ(e.GetComponent<SpriteRenderer>()->sprite.name(), c.mag); }
    });
    r.w.seconds(1.5 + c.interval * 0.5);
    EXPECT_EQ(r.fire().bulletCnt, 0) << "the reload pauses 1.5 s and an interval";
    r.w.seconds(c.interval * 0.7);
    EXPECT_EQ(r.fire().bulletCnt, 1) << "still held: firing goes on";
  }
}

TEST(Gun, AnAutomaticGunFiresNothingWhileTheScreenIsNotHeld) {
  Range r(15);
  ASSERT_TRUE(r.loaded) << r.w.log();
  r.tap(Range::kBeside);
  r.w.seconds(1);
  EXPECT_EQ(r.fire().bulletCnt, 0);
  EXPECT_TRUE(r.fire().Gun);
}

TEST(Gun, OneShotCounterServesEveryGun) {
  Range r(12);
  ASSERT_TRUE(r.loaded) << r.w.log();
  for (int i = 0; i < 3; ++i) pressOnce(r);
  ASSERT_EQ(r.fire().bulletCnt, 3);
  Prefs::SetInt("my_weapon14", 1);
  HomePanel* home = r.w.entity("HomePanel")->GetComponent<HomePanel>();
  home->SelectPlayer(14);
  r.w.frames(1);
  EXPECT_FALSE(r.fire().Gun) << "choosing a weapon drops the held gun";
  r.pointer.down(Range::kBeside);
  r.w.seconds(17 * 0.16 + 0.05);
  EXPECT_EQ(r.fire().bulletCnt, 20) << "the rifle's first magazine held the 17 shots the pistol left";
  EXPECT_EQ(countTagged("mag"), 0);
  r.w.seconds(0.16);
  EXPECT_EQ(r.fire().bulletCnt, 0);
  EXPECT_EQ(countTagged("mag"), 1);
}

// Re-choosing a gun in the store and pressing again at once, several times
// within one fire interval, leaves one firing sequence: the rate of fire is
// that of the gun, never a multiple of it.
TEST(Gun, SwappingAnAutomaticGunKeepsOneFireSequence) {
  struct Case {
    int first;     // the gun held at the start
    int chosen;    // the gun chosen in the store at each swap
    int magazine;  // of the chosen gun
    float interval;
  };
  for (Case c : {Case{14, 14, 20, 0.16f}, Case{15, 15, 30, 0.1f}, Case{16, 16, 4, 1.0f}, Case{16, 15, 30, 0.1f}}) {
    SCOPED_TRACE("weapon " + std::to_string(c.first) + " then " + std::to_string(c.chosen));
    Range r(c.first);
    ASSERT_TRUE(r.loaded) << r.w.log();
    Prefs::SetInt("my_weapon" + std::to_string(c.chosen), 1);
    HomePanel* home = r.w.entity("HomePanel")->GetComponent<HomePanel>();
    r.pointer.down(Range::kBeside);
    r.w.frames(1);
    ASSERT_TRUE(r.fire().Gun);
    for (int swap = 0; swap < 4; ++swap) {  // 12 frames in all: 0.04 s
      home->SelectPlayer(c.chosen);
      r.w.frames(1);
      r.pointer.up(Range::kBeside);
      r.w.frames(1);
      r.pointer.down(Range::kBeside);
      r.w.frames(1);
      ASSERT_TRUE(r.fire().Gun) << "swap " << swap;
    }
    // Held from here: count the shots of all but the last two of a magazine.
    r.fire().bulletCnt = 0;
    const int mags = countTagged("mag");
    const int shots = c.magazine - 2;
    r.w.seconds(shots * c.interval + c.interval * 0.5);
    EXPECT_EQ(r.fire().bulletCnt, shots) << "one shot per " << c.interval << " s";
    EXPECT_EQ(countTagged("mag"), mags) << "no reload yet";
    r.pointer.up(Range::kBeside);
    r.w.frames(1);
  }
}

TEST(Gun, TheMachineGunsBulletsPushFiveTimesAsHard) {
  struct Case {
    int weapon;
    float push;  // force along the bullet's down axis
  };
  for (Case c : {Case{12, 1000}, Case{15, 1000}, Case{16, 5000}, Case{3, 1000}}) {
    SCOPED_TRACE("weapon " + std::to_string(c.weapon));
    Blocks b({10, 10, 10, 10, 10, 10}, c.weapon);
    ASSERT_TRUE(b.loaded) << b.w.log();
    b.body("P1").setVelocity({3, 0});
    EntityRef bullet = b.spawn(b.fire().Bullet, b.part("P2").position().xy() + Vec2{-0.3f, 0});
    bullet->setEulerAngles({0, 0, 0});  // flying along +x: its up is +y
    b.w.seconds(0.1);
    EXPECT_FALSE(bullet) << "gone after its hit";
    // A force acts over one 0.02 s step.
    EXPECT_NEAR(b.body("P2").velocity().y, -c.push * 0.02f / 10, 0.05f);
    EXPECT_NEAR(b.body("P1").velocity().x, 0, 1e-4f) << "every part stops first";
  }
}
