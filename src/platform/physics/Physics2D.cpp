#include "platform/physics/Physics2D.h"

#include "platform/core/App.h"
#include "platform/physics/internal/PhysicsWorld.h"

namespace vt {

namespace {
detail::PhysicsWorld& pw() { return detail::PhysicsWorld::get(); }

// The program's physics system is the shared world itself; it stays in the
// engine for the whole run (the factory adds it and asks for no ownership).
const bool registered [[maybe_unused]] = Systems::add("physics", 10, [](const AppConfig&) -> std::unique_ptr<EngineSystem> {
  pw().hook();
  return nullptr;
});
}  // namespace

PhysicsService::PhysicsService() : world_(std::make_unique<detail::PhysicsWorld>()) {}
PhysicsService::~PhysicsService() = default;

Vec2 Physics2D::gravity() { return pw().gravity(); }
void Physics2D::setGravity(Vec2 g) { pw().setGravity(g); }

Collider2D* Physics2D::OverlapPoint(Vec2 point) {
  auto all = pw().overlapPoint(point);
  return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vec2 point) { return pw().overlapPoint(point); }

Physics2D::Hit Physics2D::Linecast(Vec2 a, Vec2 b) {
  pw().flush();
  return pw().linecast(a, b, {});
}

int Physics2D::bodyCount() { return pw().bodyCount(); }

void Physics2D::IgnoreLayerCollision(int layerA, int layerB, bool ignore) { pw().setIgnoreLayers(layerA, layerB, ignore); }

void Physics2D::Simulate(float dt) { pw().fixedStep(dt); }

}  // namespace vt
