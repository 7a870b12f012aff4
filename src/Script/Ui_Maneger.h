#pragma once
// The knife game's screens: shows exactly one of the home, play, game-over,
// win and store panels, keeps the apple count on screen, and runs the buttons
// that lead from panel to panel (with a banner when play starts and an
// interstitial before some transitions when the ad configuration asks).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Entity.h"
#include "platform/core/Object.h"
#include "platform/ui/Text.h"

class Ui_Maneger : public vt::Component {
  VT_COMPONENT(Ui_Maneger)

  vt::EntityRef HomePanel;
  vt::EntityRef PlayPanle;
  vt::EntityRef GameOverPanel;
  vt::EntityRef Winpanal;
  vt::EntityRef storemaneger;

  // The one screen manager of the scene; set when it is created.
  static inline vt::Ref<Ui_Maneger> Instance;

  const std::string HOMEPANEL = "HOMEPANEL";
  const std::string PLAYPANEL = "PLAYPANEL";
  const std::string GOVERPANEL = "OVERPANEL";
  const std::string WINPANEL = "WINPANEL";
  const std::string SETTINGPANAL = "SETTINGPANAL";
  const std::string STOREMANEGER = "STOREMANEGER";

  vt::Ref<vt::Text> Appleltext;  // apple count
  vt::Ref<vt::Text> levelshow;   // "LEVEL : " and the stored level plus 1

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

  void panelmanage(std::string arg);
  void StartGame();
  void LevelClear();
  void Home();
  void NextLevel();
  void NEXTCLICK();
  void Restart();
  void restarAD();
  void Store();

  // Shows or hides a panel, when it is set.
  static void Show(const vt::EntityRef& panel, bool on);

 private:
  void ShowApples();
};
