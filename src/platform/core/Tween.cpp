/*
 * Keeps the running tweens in a list inside the current TweenService and advances them in RunAll.
 * The placement factories read the start value when they are called and give add() a closure over
 * start and end; add() stores it and returns a Tween that holds only an id. RunAll turns elapsed
 * time into eased progress, passes that to the closure, marks finished entries dead and erases
 * them after the loop.
 */
#include "platform/core/Tween.h"

#include <algorithm>
#include <numbers>
#include <vector>

#include "platform/core/Entity.h"
#include "platform/core/Time.h"

namespace vt {
namespace {

struct TweenData {
  uint32_t id;
  Handle target;
  float duration;
  float elapsed = 0;
  Ease ease = Ease::Default;
  std::function<void(Entity&, float)> apply;
  std::function<void()> onComplete;
  bool dead = false;
};

}  // namespace

struct TweenService::State {
  std::vector<TweenData> list;
  uint32_t next = 1;
  // Searches from the back because add() appends, so SetEase chained on a fresh tween matches at
  // the first step. A dead entry counts as missing, so active() is already false inside the
  // tween's own completion callback. Ids start at 1, so a default Tween, with id 0, finds nothing.
  TweenData* find(uint32_t id) {
    for (auto it = list.rbegin(); it != list.rend(); ++it)
      if (it->id == id) return it->dead ? nullptr : &*it;
    return nullptr;
  }
};

TweenService::TweenService() : state_(std::make_unique<State>()) {}
TweenService::~TweenService() = default;

namespace {
using Tweens = TweenService::State;
Tweens& tweens() { return TweenService::current().state(); }

Tween add(Entity& e, float duration, std::function<void(Entity&, float)> apply) {
  Tweens& t = tweens();
  uint32_t id = t.next++;
  // A negative duration becomes 0, which RunAll finishes in the first pass that reaches it.
  t.list.push_back(TweenData{id, e.handle(), std::max(0.0f, duration), 0, Ease::Default, std::move(apply), {}, false});
  return Tween(id);
}

}  // namespace

float Evaluate(Ease e, float t) {
  constexpr float pi = std::numbers::pi_v<float>;
  t = std::clamp(t, 0.0f, 1.0f);
  switch (e) {
    case Ease::Linear: return t;
    case Ease::OutSine: return std::sin(t * pi / 2);
    case Ease::InSine: return 1 - std::cos(t * pi / 2);
    case Ease::InOutSine: return -(std::cos(pi * t) - 1) / 2;
    case Ease::OutQuad: return 1 - (1 - t) * (1 - t);
    case Ease::InQuad: return t * t;
    // Passes 1 before settling there: t = 0.5 gives 1 - 0.338 + 0.425, about 1.088.
    case Ease::OutBack: {
      const float c1 = 1.70158f, c3 = c1 + 1;
      return 1 + c3 * std::pow(t - 1, 3.0f) + c1 * std::pow(t - 1, 2.0f);
    }
  }
  return t;
}

Tween& Tween::SetEase(Ease e) {
  if (auto* d = tweens().find(id_)) d->ease = e;
  return *this;
}

Tween& Tween::OnComplete(std::function<void()> f) {
  if (auto* d = tweens().find(id_)) d->onComplete = std::move(f);
  return *this;
}

bool Tween::active() const { return tweens().find(id_) != nullptr; }

Tween Tween::MoveTo(Entity& e, Vec3 to, float duration) {
  Vec3 from = e.position();
  return add(e, duration, [from, to](Entity& t, float k) { t.setPosition(Lerp(from, to, k)); });
}

Tween Tween::MoveY(Entity& e, float y, float duration) {
  float from = e.position().y;
  return add(e, duration, [from, y](Entity& t, float k) {
    // Reads the position again at each step, so changes made elsewhere to x and z survive; MoveTo
    // overwrites all three.
    Vec3 p = t.position();
    p.y = Lerp(from, y, k);
    t.setPosition(p);
  });
}

Tween Tween::LocalMoveX(Entity& e, float x, float duration) {
  float from = e.localPosition().x;
  return add(e, duration, [from, x](Entity& t, float k) {
    Vec3 p = t.localPosition();
    p.x = Lerp(from, x, k);
    t.setLocalPosition(p);
  });
}

Tween Tween::RotateTo(Entity& e, Vec3 euler, float duration) {
  Vec3 from = e.eulerAngles();
  return add(e, duration, [from, euler](Entity& t, float k) { t.setEulerAngles(Lerp(from, euler, k)); });
}

Tween Tween::ScaleTo(Entity& e, Vec3 scale, float duration) {
  Vec3 from = e.localScale();
  return add(e, duration, [from, scale](Entity& t, float k) { t.setLocalScale(Lerp(from, scale, k)); });
}

Tween Tween::Custom(Entity& target, float duration, std::function<void(float)> apply) {
  return add(target, duration, [apply = std::move(apply)](Entity&, float k) { apply(k); });
}

void Tween::RunAll() {
  Tweens& t = tweens();
  const float dt = Time::deltaTime();
  const size_t n = t.list.size();  // tweens made during this pass start next pass
  for (size_t i = 0; i < n; ++i) {
    if (t.list[i].dead) continue;
    auto* target = static_cast<Entity*>(ObjectTable::lookup(t.list[i].target));
    if (!target || target->removalPending()) { t.list[i].dead = true; continue; }
    // A stopped clock holds timed tweens where they are, but a zero-length one still applies its
    // end value and completes.
    if (dt <= 0 && t.list[i].duration > 0) continue;
    t.list[i].elapsed += dt;
    float dur = t.list[i].duration;
    // Capped so the last step lands on the end: elapsed 0.6 of 0.5 gives 1, not 1.2.
    float k = dur > 0 ? std::min(1.0f, t.list[i].elapsed / dur) : 1.0f;
    t.list[i].apply(*target, Evaluate(t.list[i].ease, k));
    if (k >= 1.0f) {
      t.list[i].dead = true;
      // Moved to a local first: the callback may grow the list, which would relocate the function
      // while it runs.
      auto done = std::move(t.list[i].onComplete);
      if (done) done();  // may add tweens: index access stays valid
    }
  }
  std::erase_if(t.list, [](const TweenData& d) { return d.dead; });
}

size_t Tween::Count() { return tweens().list.size(); }

}  // namespace vt
