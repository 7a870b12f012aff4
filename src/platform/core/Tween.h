#pragma once
// Tweens of an entity's placement on the game clock: move to, move along y,
// local move along x, rotate to Euler angles (straight, beyond a whole turn),
// scale to; eased; with a completion callback. A tween dies with its target:
// once the target is marked for removal it neither moves it nor completes.
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Service.h"

namespace vt {

class Entity;

enum class Ease { Linear, OutSine, InSine, InOutSine, OutQuad, InQuad, OutBack, Default = OutQuad };
float Evaluate(Ease e, float t);

class Tween {
 public:
  Tween() = default;
  explicit Tween(uint32_t id) : id_(id) {}
  Tween& SetEase(Ease e);
  Tween& OnComplete(std::function<void()> f);
  bool active() const;
  uint32_t id() const { return id_; }

  // World position.
  static Tween MoveTo(Entity& e, Vec3 to, float duration);
  // World y only.
  static Tween MoveY(Entity& e, float y, float duration);
  // Local x only.
  static Tween LocalMoveX(Entity& e, float x, float duration);
  // World Euler angles, interpolated component-wise from their current values.
  static Tween RotateTo(Entity& e, Vec3 euler, float duration);
  // Local scale.
  static Tween ScaleTo(Entity& e, Vec3 scale, float duration);
  // Any value: apply(t) receives the eased progress 0..1; bound to target's life.
  static Tween Custom(Entity& target, float duration, std::function<void(float)> apply);

  // Engine side.
  static void RunAll();
  static size_t Count();

 private:
  uint32_t id_ = 0;
};

// The running tweens, owned by the runtime.
class TweenService : public Service<TweenService> {
 public:
  TweenService();
  ~TweenService();
  struct State;
  State& state() { return *state_; }

 private:
  std::unique_ptr<State> state_;
};

}  // namespace vt
