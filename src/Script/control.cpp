/*
 * Awake settles which instance is the router and connects it to the host channel, which passes
 * each command string to AdsManage. Commands either act directly on buttons, clock or preferences,
 * or go to another component through its static instance, with a log line when that is absent.
 */
#include "Script/control.h"

#include "Script/ConstClass.h"
#include "Script/Level_Maneger.h"
#include "Script/StoreManage.h"
#include "Script/Ui_Maneger.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Registry.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"
#include "platform/host/HostChannel.h"

VT_REGISTER(Control) {
  t.field("AdsButtonList", &Control::AdsButtonList).method("AdsManage", &Control::AdsManage);
}

namespace {
void NoTarget(const std::string& command) { vt::Log::info("Command " + command + " ignored: its target is absent"); }
}  // namespace

void Control::Awake() {
  if (Control* first = Instance.get(); first && first != this) {
    // A scene loaded again: its ad buttons are the ones on screen now.
    first->AdsButtonList = AdsButtonList;
    // Returning before Instance is touched means this duplicate's OnDestroy sees another owner and
    // leaves the receiver connected.
    vt::Destroy(gameObject());
    return;
  }
  vt::DontDestroyOnLoad(gameObject());
  Instance = this;
  // The lambda captures nothing and looks Instance up for each command, so it holds no pointer to
  // a router that may be gone.
  vt::HostChannel::setReceiver([](const std::string& command) {
    if (Control* c = Instance.get()) c->AdsManage(command);
  });
}

void Control::OnDestroy() {
  if (Instance.get() != this) return;
  Instance = nullptr;
  vt::HostChannel::clearReceiver();
}

void Control::AdsManage(std::string arg) {
  if (arg == ConstClass::ADS_ON) {
    for (auto& e : AdsButtonList)
      if (vt::Entity* x = e.get()) x->SetActive(true);
  } else if (arg == ConstClass::ADS_OFF) {
    for (auto& e : AdsButtonList)
      if (vt::Entity* x = e.get()) x->SetActive(false);
  } else if (arg == ConstClass::GAME_PLAY) {
    vt::Time::setTimeScale(1);
  } else if (arg == ConstClass::GAME_PAUSE) {
    vt::Time::setTimeScale(0);
  } else if (arg == ConstClass::PLAY_SOUND) {
    vt::Prefs::SetInt("sound", 1);
  } else if (arg == ConstClass::STOP_SOUND) {
    vt::Prefs::SetInt("sound", 0);
  } else if (arg == ConstClass::LEVELSKIP) {
    if (Level_Maneger* l = Level_Maneger::instance.get()) l->levelskipad();
    else NoTarget(arg);
  } else if (arg == ConstClass::NEXTCLICK) {
    // This enters at the step after the interstitial, so neither the button sound nor the ad check
    // of NextLevel runs again; RESTARTAD does the same for Restart.
    if (Ui_Maneger* u = Ui_Maneger::Instance.get()) u->NEXTCLICK();
    else NoTarget(arg);
  } else if (arg == ConstClass::RESTARTAD) {
    if (Ui_Maneger* u = Ui_Maneger::Instance.get()) u->restarAD();
    else NoTarget(arg);
  } else if (arg == ConstClass::KINFEAD) {
    if (StoreManage* s = StoreManage::instence.get()) s->AdShow();
    else NoTarget(arg);
  }
}
