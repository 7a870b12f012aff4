#include "Script/Apple.h"

#include "Script/KnifeFx.h"
#include "platform/core/Entity.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/World.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"

VT_REGISTER(Apple) {
  t.field("forceMagnitude", &Apple::forceMagnitude)
      .field("forceMagnitude_UP", &Apple::forceMagnitude_UP)
      .field("particle", &Apple::particle);
}

// A removal waits for the end of the frame, and a frame can run several physics
// steps: an apple already cut ignores any later knife, so it counts once.
void Apple::OnTriggerEnter2D(vt::Collider2D& other) {
  if (other.entity().tag != "kin" || cut_) return;
  cut_ = true;
  if (vt::ParticleSystem* p = particle.get()) p->Play();
  vt::Prefs::Add("apple", 1);
  vt::Entity& self = entity();
  KnifeFx::AppleCut(self.position());
  if (vt::Entity* whole = self.GetChild(0)) whole->SetActive(false);
  vt::Rigidbody2D* halves[2] = {nullptr, nullptr};
  for (int i = 0; i < 2; ++i)
    if (vt::Entity* half = self.GetChild(i + 1)) halves[i] = half->GetComponent<vt::Rigidbody2D>();
  for (auto* h : halves)
    if (h) h->setKinematic(false);
  for (auto* h : halves)
    if (h) h->AddForce({0, forceMagnitude_UP});
  if (halves[0]) halves[0]->AddForce({-forceMagnitude, 0});
  if (halves[1]) halves[1]->AddForce({forceMagnitude, 0});
  if (vt::Entity* half = self.GetChild(1)) half->SetParent(nullptr, true);
  if (vt::Entity* half = self.GetChild(1)) half->SetParent(nullptr, true);
  vt::Destroy(&self);
}
