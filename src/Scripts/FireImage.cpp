#include "Scripts/FireImage.h"

#include "platform/core/Registry.h"
#include "platform/core/Entity.h"
#include "platform/physics/ParticleSystem.h"

using namespace vt;

VT_REGISTER(FireImage) { t.field("IsOn", &FireImage::IsOn).method("OFF", &FireImage::OFF); }

void FireImage::Update() {
  if (entity().tag == "smoke") {
    auto* ps = entity().GetComponent<ParticleSystem>();
    // One pending stop per play: asking again on every frame would only pile up copies of it.
    if (ps && ps->isPlaying() && !IsInvoking("OFF")) Invoke("OFF", kSmokeTime);
    return;
  }
  if (IsOn) {
    IsOn = false;
    Invoke("OFF", kFlashTime);
  }
}

void FireImage::OFF() {
  if (entity().tag == "smoke") {
    if (auto* ps = entity().GetComponent<ParticleSystem>()) ps->Stop();
    return;
  }
  entity().SetActive(false);
  IsOn = true;
}
