#pragma once
// The worlds the physics benchmarks step: circles falling into a box and a
// ragdoll of 11 boxes joined by hinges.
#include <cmath>
#include <vector>

#include "platform/core/Math.h"

namespace vt {
class Entity;
class Rigidbody2D;
}

namespace vt::physbench {

struct Box {
  Vec2 centre, half;
};

// The container: a floor and two walls around a square grid of circles.
inline int columns(int n) { return static_cast<int>(std::ceil(std::sqrt(static_cast<float>(n)))); }
inline std::vector<Box> container(int n) {
  const float w = columns(n) * 0.6f + 1;
  return {{{0, -0.5f}, {w, 0.5f}}, {{-w, 20}, {0.5f, 20}}, {{w, 20}, {0.5f, 20}}};
}
inline Vec2 circleAt(int i, int n) {
  const int cols = columns(n);
  return {(i % cols - cols / 2.0f) * 0.55f + (i / cols % 2) * 0.1f, 1 + (i / cols) * 0.55f};
}

// The ragdoll: boxes, and hinges (child part, parent part, world anchor).
inline const Box kParts[11] = {
    {{0, 2.0f}, {0.3f, 0.2f}},       {{0, 2.6f}, {0.3f, 0.4f}},       {{0, 3.25f}, {0.2f, 0.2f}},
    {{-0.55f, 2.8f}, {0.25f, 0.08f}}, {{-1.05f, 2.8f}, {0.25f, 0.07f}}, {{0.55f, 2.8f}, {0.25f, 0.08f}},
    {{1.05f, 2.8f}, {0.25f, 0.07f}},  {{-0.15f, 1.5f}, {0.09f, 0.3f}},  {{-0.15f, 0.9f}, {0.08f, 0.3f}},
    {{0.15f, 1.5f}, {0.09f, 0.3f}},   {{0.15f, 0.9f}, {0.08f, 0.3f}},
};
struct Hinge {
  int child, parent;
  Vec2 anchor;
};
inline const Hinge kHinges[10] = {{1, 0, {0, 2.2f}},      {2, 1, {0, 3.0f}},      {3, 1, {-0.3f, 2.8f}}, {4, 3, {-0.8f, 2.8f}},
                           {5, 1, {0.3f, 2.8f}},   {6, 5, {0.8f, 2.8f}},   {7, 0, {-0.15f, 1.8f}}, {8, 7, {-0.15f, 1.2f}},
                           {9, 0, {0.15f, 1.8f}},  {10, 9, {0.15f, 1.2f}}};
inline const std::vector<Box> kGround = {{{0, -0.5f}, {10, 0.5f}}};

// Defined in physics_bench.cpp: an empty world and clock; ours and raw Box2D's
// bodies and fixed boxes built alike.
void freshWorld();
Rigidbody2D* oursBody(Vec2 at);
void oursStatic(const std::vector<Box>& boxes);
// N circles in the box and the ragdoll above them; the bodies' entities.
std::vector<Entity*> buildOursWorld(int n);

}  // namespace vt::physbench
