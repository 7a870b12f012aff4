/*
 * A repeating timer calls Jump, which halts the listed parts and pushes the first one upward.
 */
#include "Scripts/JumpPlayer.h"

#include "Scripts/UIManage.h"
#include "platform/core/Registry.h"
#include "platform/physics/Rigidbody2D.h"

using namespace vt;

VT_REGISTER(JumpPlayer) {
  t.field("PlayerParts", &JumpPlayer::PlayerParts)
      .field("PlayerPartsPos", &JumpPlayer::PlayerPartsPos)
      .method("Jump", &JumpPlayer::Jump);
}

void JumpPlayer::Start() {
  PlayerPartsPosnew = PlayerPartsPos;
  InvokeRepeating("Jump", kPeriod, kPeriod);
}

void JumpPlayer::Jump() {
  // A finished game cancels the timer, while closed play merely skips this beat.
  if (UIManage::IsGameOver) {
    CancelInvoke();
    return;
  }
  if (!UIManage::IsGamePlay) return;
  for (const EntityRef& part : PlayerParts)
    if (auto* body = part ? part->GetComponent<Rigidbody2D>() : nullptr) body->setVelocity({0, 0});
  if (PlayerParts.empty() || !PlayerParts[0]) return;
  if (auto* body = PlayerParts[0]->GetComponent<Rigidbody2D>()) {
    // One push follows the part's own up axis and one the world's: lying on its side, it gets 6000
    // sideways and 6000 up.
    body->AddRelativeForce({0, kPush});
    body->AddForce({0, kPush});
  }
}
