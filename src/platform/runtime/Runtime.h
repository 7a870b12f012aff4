#pragma once
// The runtime: every engine service, made in one declared order and destroyed
// in reverse. The program makes one in main; a test makes one per test (its
// fixture). While it lives, the static accessors (Time::deltaTime(),
// Prefs::GetInt(...), World::get(), Engine::get(), ...) reach its services.
//
// Ending it first unloads the world (components talk to physics, audio, the
// renderer and the UI as they go) and stops the engine systems started with
// Systems::startAll (window, audio output, bots); then the services end, last
// made first.
#include "platform/ads/AdService.h"
#include "platform/ads/Overlay.h"
#include "platform/ads/OverlayInput.h"
#include "platform/audio/Audio.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/consent/ConsentService.h"
#include "platform/core/App.h"
#include "platform/core/Draw.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Object.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Screen.h"
#include "platform/core/Service.h"
#include "platform/core/Settings.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/host/HostChannel.h"
#include "platform/input/Input.h"
#include "platform/input/InputScript.h"
#include "platform/net/HttpClient.h"
#include "platform/physics/Physics2D.h"
#include "platform/render/RenderService.h"
#include "platform/ui/UiService.h"

namespace vt {

class Runtime : public Service<Runtime> {
 public:
  Runtime();
  ~Runtime();

  // Unloads the world and stops the engine systems (what ending does first);
  // the services stay, to write the statistics, say. Once is enough.
  void stop();

  // The services, in the order they are made.
  LogService log;
  StatsService stats;
  SettingsService settings;
  PrefsService prefs;
  Time time;
  ScreenService screen;
  Engine engine;  // the frame loop; every engine system below leaves it as it ends
  Input input;
  InputScriptService inputScripts;
  ObjectTable objects;
  DrawService draw;
  Random random;
  AppService app;
  SceneService scenes;
  World world;
  Scheduler scheduler;
  TweenService tweens;
  PhysicsService physics;
  net::HttpClient http;
  AudioService audio;
  AudioClipService clips;
  AudioSourceService sources;
  RenderService renderer;
  UiService ui;
  HostService host;
  ads::OverlayService overlay;
  ads::AdService ads;
  consent::ConsentService consent;
  ads::OverlayInput overlayInput;  // last: it answers script clicks with the two services above

 private:
  bool stopped_ = false;
};

}  // namespace vt
