/*
 * Holds the constant weapon table and finds rows in it by index or by kind. Lookups by index go
 * through Find, whose null for an unknown index is turned into false by Is and into a fallback row
 * by ChosenOr. The pointers and references handed out lead into the table itself, so they stay
 * valid for the whole run. Because a row's position is its weapon number, inserting or moving a
 * row changes which weapon a stored preference means.
 */
#include "Scripts/WeaponTable.h"

#include "Scripts/SoundController.h"
#include "platform/core/Prefs.h"

namespace weapons {

namespace {

using K = Kind;
using S = Spawn;
using SC = SoundController;
// A null member pointer marks an event without a sound. Play ignores it, so callers can pass a
// row's entry on without testing it.
constexpr Sound none = nullptr;

// clang-format off
constexpr Weapon kTable[] = {
//  kind          spawns       n  follows turns  launch            impact              shot                 bar      coins per  mag magT interval reload push   every  weight price
  {K::Blade,     S::Template, 1, false,  false, &SC::OnThrowc,    &SC::OnTic,         none,                0.005f,  1,    1,   0,  -1,  0,       0,     0,     false, 0.35f, 50},    // 0 knife
  {K::Blade,     S::Template, 1, false,  false, &SC::OnThrowc,    &SC::OnTic,         none,                0.005f,  1,    1,   0,  -1,  0,       0,     0,     false, 0.35f, 100},   // 1 knife
  {K::Blade,     S::Template, 1, false,  false, &SC::OnThrowc,    &SC::OnTic,         none,                0.009f,  2,    1,   0,  -1,  0,       0,     0,     false, 0.35f, 200},   // 2 combat knife
  {K::Blade,     S::Template, 1, false,  false, &SC::OnSpaine,    &SC::OnTic,         none,                0.012f,  3,    1,   0,  -1,  0,       0,     0,     false, 0.35f, 300},   // 3 throwing star
  {K::Blade,     S::Template, 1, false,  false, &SC::OnSpaine,    &SC::OnTic,         none,                0.012f,  3,    1,   0,  -1,  0,       0,     0,     false, 0.35f, 400},   // 4 throwing star
  {K::Blade,     S::Template, 1, false,  false, &SC::OnSword,     &SC::OnTic,         none,                0.012f,  2,    1,   0,  -1,  0,       0,     0,     false, 0.5f,  500},   // 5 sword
  {K::Bomb,      S::Template, 1, true,   false, none,             &SC::Ongrenade,     none,                0.015f,  2,    1,   0,  -1,  0,       0,     0,     false, 1,     500},   // 6 grenade
  {K::Bomb,      S::Template, 1, true,   false, none,             &SC::Ongrenade,     none,                0.015f,  2,    1,   0,  -1,  0,       0,     0,     false, 1,     600},   // 7 sticky grenade
  {K::Bomb,      S::Template, 1, true,   false, none,             &SC::Ongrenade,     none,                0.015f,  2,    1,   0,  -1,  0,       0,     0,     false, 1,     700},   // 8 cluster bomb
  {K::Bomb,      S::Template, 1, false,  false, none,             &SC::OnGaseBlast,   none,                0.015f,  2,    1,   0,  -1,  0,       0,     0,     false, 1,     800},   // 9 gas bomb
  {K::Rocket,    S::Template, 1, false,  false, &SC::OnRoketLonch,&SC::OnRocketshoot, none,                0.01f,   2,    1,   0,  -1,  0,       0,     0,     false, 0.8f,  900},   // 10 rocket
  {K::Rocket,    S::Template, 3, false,  false, none,             &SC::OnRocketshoot, none,                0.005f,  2,    1,   0,  -1,  0,       0,     0,     false, 0.8f,  1000},  // 11 homing rockets
  {K::Pistol,    S::Bullets,  1, false,  false, &SC::Onpistol,    none,               none,                0.005f,  1,    1,   6,  0,   0,       0,     1000,  false, 0.25f, 1000},  // 12 pistol
  {K::Burst,     S::Bullets,  3, false,  false, none,             none,               &SC::Onshot3,        0.005f,  1,    1,   6,  1,   0,       1,     1000,  false, 0.25f, 2000},  // 13 burst gun
  {K::Automatic, S::Bullets,  1, false,  true,  none,             none,               &SC::OnsingalShots2, 0.005f,  1,    1,   20, 2,   0.16f,   1.5f,  1000,  false, 0.25f, 3000},  // 14 rifle
  {K::Automatic, S::Bullets,  1, false,  true,  none,             none,               &SC::OnsingalShots,  0.005f,  1,    1,   30, 2,   0.1f,    1.5f,  1000,  false, 0.25f, 4000},  // 15 scoped rifle
  {K::Automatic, S::Bullets,  1, false,  true,  none,             none,               &SC::OnM249,         0.06f,   20,   1,   4,  1,   1,       1.5f,  5000,  true,  0.7f,  5000},  // 16 machine gun
  {K::Bubble,    S::Bubbles,  0, false,  true,  none,             none,               none,                0.0001f, 1,    50,  0,  -1,  0,       0,     0,     false, 0,     5000},  // 17 bubble gun
};
// clang-format on

}  // namespace

std::span<const Weapon> All() { return kTable; }

// The bound comes from the table, so a new row can be found without a change here. With 18 rows,
// index 17 gives the bubble gun, while 18 and -1 give null.
const Weapon* Find(int index) {
  return index >= 0 && static_cast<size_t>(index) < std::size(kTable) ? &kTable[index] : nullptr;
}

// The preference is read at each call, so a change of weapon shows at the next one. A caller that
// keeps the pointer keeps the old row.
const Weapon* Chosen() { return Find(vt::Prefs::GetInt("weapon")); }

bool Is(int index, Kind kind) {
  const Weapon* w = Find(index);
  return w && w->kind == kind;
}

// Table order decides the result: Bomb gives row 6 and Automatic row 14, so a row placed earlier
// within its kind becomes that kind's fallback. Each kind has a row at present; row 0 is returned
// only for a kind without one, which lets the function return a reference rather than a pointer.
const Weapon& FirstOf(Kind kind) {
  for (const Weapon& w : kTable)
    if (w.kind == kind) return w;
  return kTable[0];
}

// With weapon 16 chosen, Automatic gives row 16 itself, while Rocket gives row 10. A preference
// outside the table also ends in FirstOf, so the caller gets a row in every case.
const Weapon& ChosenOr(Kind kind) {
  const Weapon* w = Chosen();
  return w && w->kind == kind ? *w : FirstOf(kind);
}

// Both tests are needed: the entry may be none, and there may be no live controller to call it on.
// The parentheses around the member access are required because a call binds tighter than the
// member pointer operator.
void Play(Sound sound) {
  if (sound && SoundController::Instance) (SoundController::Instance->*sound)();
}

}  // namespace weapons
