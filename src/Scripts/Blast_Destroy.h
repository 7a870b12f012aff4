#pragma once
// A short-lived piece (an explosion left behind, a dropped magazine): removed
// 2 s after its first frame; a magazine (tag "mag") spins until it first
// touches something.
#include "platform/core/Component.h"

class Blast_Destroy : public vt::Component {
  VT_COMPONENT(Blast_Destroy)

  bool IsMove = true;  // still spinning

  static constexpr float kLifetime = 2;

  void Start() override;
  void Update() override;
  void OnCollisionEnter2D(const vt::Collision2D& col) override;

  // Removes the piece (scheduled as "OnDestroy").
  void RemovePiece();
};
