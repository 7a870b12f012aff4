/*
 * Plays one case of a game in this process and reports the first broken invariant. run sets up a
 * fresh Runtime from the case's settings and seed, then steps the engine; before a frame the
 * Generator makes up events from what is on screen, or the recorded ones are replayed, and after
 * it check looks at the entity tree, the panels and the preferences. Made-up events are stored in
 * the case, so toScript and parseCase can carry it to a later replay, and minimise calls run again
 * and again on shorter copies. g_current names the case being played, for a crash handler to save.
 */
#include "playfuzz/PlayHarness.h"

#include <algorithm>
#include <chrono>
#include <cctype>
#include <memory>
#include <random>
#include <set>
#include <sstream>
#include <unordered_set>

#include "Script/LevelScript.h"
#include "Script/StoreManage.h"
#include "Script/Ui_Maneger.h"
#include "Scripts/FireMouse.h"
#include "Scripts/UIManage.h"
#include "app/Games.h"
#include "platform/ads/AdService.h"
#include "platform/ads/OverlayInput.h"
#include "platform/ads/OverlayView.h"
#include "platform/consent/ConsentService.h"
#include "platform/core/App.h"
#include "platform/core/Draw.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/Scheduler.h"
#include "platform/core/Settings.h"
#include "platform/core/Stats.h"
#include "platform/core/Time.h"
#include "platform/core/Tween.h"
#include "platform/core/World.h"
#include "platform/host/HostChannel.h"
#include "platform/input/Input.h"
#include "platform/net/HttpClient.h"
#include "platform/runtime/Runtime.h"
#include "platform/ui/Button.h"
#include "platform/input/UiSystem.h"
#include "platform/ui/EventSystem.h"

namespace vt::playfuzz {

namespace {

// ------------------------------------------------------------ the world

std::string g_logFile;

// The games' own statics (the engine's state is the runtime's, fresh for every case).
void resetGameStatics() {
  UIManage::resetStatics();
  FireMouse::resetStatics();
}

// The systems the program runs, less the window and the sound device.
struct Systems {
  HostChannel host;
  InputScript script;
  UiSystem ui;
  ads::OverlayView view;
  Systems() {
    Engine& e = Engine::get();
    e.addSystem(&host, 0);
    e.addSystem(&script, 1);
    e.addSystem(&ui, UiSystem::kOrder);
    ads::attachSystems();
    e.addSystem(&view, 21);
  }
  // The engine was given the addresses of this object's members, so they have to be taken out
  // before the members are destroyed.
  ~Systems() {
    Engine& e = Engine::get();
    e.removeSystem(&host);
    e.removeSystem(&script);
    e.removeSystem(&ui);
    e.removeSystem(&view);
  }
};

// ------------------------------------------------------------ invariants

bool shown(const EntityRef& r) {
  // A panel whose entity is gone counts as hidden, and so does an active one under an inactive
  // ancestor.
  Entity* e = r.get();
  return e && e->activeInHierarchy();
}

// Works in two passes. The first collects the address of each entity the world still lists; the
// second can then test a parent or child pointer by lookup alone, before reading through it.
std::string treeFault() {
  std::unordered_set<const Entity*> all;
  World::get().forEachEntity([&](Entity& e) { all.insert(&e); });
  std::string fault;
  World::get().forEachEntity([&](Entity& e) {
    // Once a fault is set the remaining entities are skipped, so the first one found is the one
    // reported.
    if (!fault.empty()) return;
    if (Entity* p = e.parent()) {
      // This lookup must come before p is read, because a parent missing from the set may already
      // be freed.
      if (!all.count(p)) {
        fault = "tree: live entity " + e.name + " is under a removed parent";
        return;
      }
      if (std::find(p->children().begin(), p->children().end(), &e) == p->children().end()) {
        fault = "tree: " + e.path() + " is missing from its parent's children";
        return;
      }
      if (p->removalPending() && !e.removalPending()) {
        fault = "tree: " + e.path() + " stays while its parent is being removed";
        return;
      }
    }
    // Here too the lookup comes first: ch->parent() is read only for a child that is still listed.
    for (Entity* ch : e.children())
      if (!all.count(ch) || ch->parent() != &e) {
        fault = "tree: " + e.path() + " lists a child that is gone or not its own";
        return;
      }
    // The pose itself is thrown away. The walk is the test, as a bad ancestor link would show up
    // as a crash or a sanitizer report.
    if (e.isLive()) {
      Vec2 pos;
      float rot;
      drawPose(e, 0.5f, pos, rot);  // walks the ancestors, as the renderer does
    }
  });
  return fault;
}

std::string knifeFault() {
  int levels = 0;
  World::get().forEachEntity([&](Entity& e) {
    if (e.isLive() && e.GetComponent<LevelScript>()) ++levels;
  });
  if (levels > 1) return "knife: " + std::to_string(levels) + " live levels";
  // Before the UI exists there are no panels to judge, and no panel shown at all is also accepted;
  // only two or more make a finding.
  if (Ui_Maneger* u = Ui_Maneger::Instance.get()) {
    std::string names;
    int n = 0;
    for (auto* p : {&u->HomePanel, &u->PlayPanle, &u->GameOverPanel, &u->Winpanal, &u->storemaneger})
      if (shown(*p)) {
        ++n;
        names += " " + p->get()->name;
      }
    if (n > 1) return "knife: panels shown together:" + names;
  }
  // Both bounds are inclusive, and a key that was never written passes.
  auto range = [](const char* key, int lo, int hi) -> std::string {
    if (!Prefs::HasKey(key)) return {};
    int v = Prefs::GetInt(key);
    if (v < lo || v > hi) return std::string("prefs: \"") + key + "\" is " + std::to_string(v);
    return {};
  };
  // The highest allowed "selected" follows the store's image list: 5 images allow 0 to 4. While
  // there is no store the limit is practically open, and an empty list allows only 0.
  int skins = 1 << 30;
  if (StoreManage* s = StoreManage::instence.get()) skins = static_cast<int>(s->KnifeImagesList.size());
  for (std::string f : {range("level", 0, 1 << 30), range("apple", 0, 1 << 30), range("selected", 0, std::max(0, skins - 1)),
                        range("sound", 0, 2), range("haptic", 1, 1)})
    if (!f.empty()) return f;
  return {};
}

// Judges the screens of the first live UIManage that has started and is not being removed, so one
// on its way out in a scene change is passed over.
std::string sandboxFault() {
  UIManage* ui = nullptr;
  World::get().forEachEntity([&](Entity& e) {
    if (!ui && e.isLive() && !e.removalPending())
      if (auto* u = e.GetComponent<UIManage>(); u && u->started()) ui = u;
  });
  // The game-over screen is shown over the play screen by a win; the start
  // screen is never shown with either.
  if (ui && ui->started() && shown(ui->StartPanel)) {  // a scene just loaded is laid out by Start
    for (auto* p : {&ui->GamePlayPanel, &ui->GameOverPanel})
      if (shown(*p)) return "sandbox: screens shown together: StartPanel " + p->get()->name;
  }
  auto range = [](const std::string& key, int lo, int hi) -> std::string {
    if (!Prefs::HasKey(key)) return {};
    int v = Prefs::GetInt(key);
    if (v < lo || v > hi) return "prefs: \"" + key + "\" is " + std::to_string(v);
    return {};
  };
  for (std::string f : {range("level", 0, 1 << 30), range("coins", 0, 1 << 30), range("weapon", 0, 17),
                        range("info", 0, 1), range("info2", 0, 1)})
    if (!f.empty()) return f;
  return {};
}

// The tree comes first, so a tree fault hides a game fault of the same frame. Any name but "knife"
// is checked as sandbox.
std::string check(const std::string& game) {
  std::string f = treeFault();
  if (f.empty()) f = game == "knife" ? knifeFault() : sandboxFault();
  return f;
}

// ------------------------------------------------------------ the generator

const char* const kCommands[] = {"SHOW_INTER", "SHOW_VIDEO", "SHOW_BANNER", "SHOW_BANNER_TOP", "HIDE_BANNER",
                                 "SHOW_NATIVE_BANNER", "GAMEOVER", "HISCORE", "STARTTIME", "COMPLETE_NEXT",
                                 "STOP_SOUND", "PLAY_SOUND", "GAME_PAUSE", "GAME_PLAY", "ADS_ON", "ADS_OFF",
                                 "LEVELSKIP", "NEXTCLICK", "RESTARTAD", "KINFEAD", "levelskip", "NO_SUCH"};

// Makes up input from the seed and the state of the game. All draws come from rng_ in a fixed
// order, so adding, dropping or reordering one changes the later events of every seed; saved cases
// hold their events and do not depend on it.
class Generator {
 public:
  Generator(uint64_t seed, const std::string& game) : rng_(seed), game_(game) {
    // The chance per frame of an event that nothing on screen prompted: 0.05 gives about one in 20
    // frames. It stays the same for the whole case.
    const double rates[] = {1.0, 0.5, 0.2, 0.05};
    rate_ = rates[pick(4)];
    // Known from the start, so these can be clicked by method before a button bound to them has
    // been shown.
    for (const char* m : {"CloseAd", "Consent", "DoNotConsent"}) methods_.insert({m, {}});
  }

  // Events for this frame, from what the last frame left on screen.
  void emit(long frame, std::vector<InputScript::Event>& out) {
    // lastSig_ starts empty and a signature never is, so the first frame counts as a change.
    const std::string sig = signature();
    if (sig != lastSig_) {
      // Something happened (a landing, a stage break, a panel, an ad): act at once, or nearly.
      lastSig_ = sig;
      // Seven times in ten, a change brings 1 or 2 extra events 0 to 2 frames later: a change seen
      // at frame 100 may store {101, 2}, which adds two events at frame 101.
      if (chance(0.7)) later_.push_back({frame + pick(3), 1 + pick(2)});
    }
    int n = chance(rate_) ? 1 : 0;
    for (auto it = later_.begin(); it != later_.end();)
      if (it->first <= frame) {
        n += it->second;
        it = later_.erase(it);
      } else {
        ++it;
      }
    // Drag steps that have come due go out before this frame's new events. Stamping them with the
    // current frame keeps the case's events in frame order, which the replay count in run relies
    // on.
    for (auto it = queued_.begin(); it != queued_.end();)
      if (it->frame <= frame) {
        it->frame = frame;
        out.push_back(*it);
        it = queued_.erase(it);
      } else {
        ++it;
      }
    for (int i = 0; i < n; ++i) one(frame, out);
  }

 private:
  // n must be above zero, so callers test a list for being empty before they pick from it.
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint64_t>(n)); }
  bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng_) < p; }
  // Whole numbers survive being written by line and read back, so a replay presses exactly the
  // same points.
  float coord(float hi) { return std::round(std::uniform_real_distribution<float>(0, hi)(rng_)); }

  // Sums up the screen as text: 40 entities, time scale 1, no ad and one active button named Play
  // give "40/1/0/Play". A change that touches none of these goes unnoticed.
  std::string signature() {
    std::ostringstream s;
    s << World::get().entityCount() << '/' << Time::timeScale() << '/' << (ads::AdService::get().showing() != nullptr);
    for (Button* b : Button::all())
      if (b->gameObject() && b->entity().activeInHierarchy()) s << '/' << b->entity().name;
    return s.str();
  }

  InputScript::Event ev(long frame, std::string verb) {
    InputScript::Event e;
    e.frame = frame;
    e.verb = std::move(verb);
    return e;
  }

  void one(long frame, std::vector<InputScript::Event>& out) {
    // Buttons shown now, by the calls they are bound to.
    std::vector<std::pair<std::string, std::optional<int>>> bound;
    // One entry per bound call, so a button with two calls is twice as likely to be picked.
    // methods_ also remembers each call for the rest of the case, to be clicked after its button
    // has gone.
    for (Button* b : Button::all()) {
      if (!b->gameObject() || !b->entity().activeInHierarchy()) continue;
      for (auto& call : b->onClick) {
        std::optional<int> arg;
        if (auto* i = std::get_if<int>(&call.arg)) arg = *i;
        bound.push_back({call.method, arg});
        methods_.insert({call.method, arg});
      }
    }
    // The draw is cut into bands: 25 in 100 tap anywhere, 20 click a shown button, 15 tap where
    // play happens, 10 drag, 5 click a remembered method, 17 send a command and 8 press or
    // release. With no button shown, 25 to 44 fall through to the play tap.
    const int k = pick(100);
    if (k < 25) {  // a tap anywhere
      auto e = ev(frame, "tap");
      e.at = {coord(540), coord(960)};
      out.push_back(e);
    } else if (k < 45 && !bound.empty()) {  // a shown button
      auto e = ev(frame, "click");
      auto& b = bound[pick(static_cast<int>(bound.size()))];
      e.text = b.first;
      e.arg = b.second;
      out.push_back(e);
    } else if (k < 60) {  // a throw, or a press where play happens
      auto e = ev(frame, "tap");
      e.at = game_ == "knife" ? Vec2{270, 760} : Vec2{coord(540), 300 + coord(500)};
      out.push_back(e);
    } else if (k < 70) {  // a drag over a few frames
      auto d = ev(frame, "down");
      d.at = {coord(540), coord(960)};
      out.push_back(d);
      // Later steps are queued because only this frame's events may go out now. A press at frame
      // 100 with gaps of 2 and 3 moves at 102 and 105, and the release follows at 106 to 109.
      const int moves = 1 + pick(5);
      long f = frame;
      for (int i = 0; i < moves; ++i) {
        auto m = ev(f += 1 + pick(4), "move");
        m.at = {coord(540), coord(960)};
        queued_.push_back(m);
      }
      auto u = ev(f + 1 + pick(4), "up");
      u.at = {coord(540), coord(960)};
      queued_.push_back(u);
    } else if (k < 75 && !methods_.empty()) {  // a button by method, shown or not
      // The set is ordered, so the same index finds the same method on a rerun of the seed.
      auto it = methods_.begin();
      std::advance(it, pick(static_cast<int>(methods_.size())));
      auto e = ev(frame, "click");
      e.text = it->first;
      e.arg = it->second;
      out.push_back(e);
    } else if (k < 92) {  // a host command
      auto e = ev(frame, "command");
      e.text = kCommands[pick(sizeof kCommands / sizeof *kCommands)];
      out.push_back(e);
    } else {  // a bare press or release
      auto e = ev(frame, chance(0.5) ? "down" : "up");
      e.at = {coord(540), coord(960)};
      out.push_back(e);
    }
  }

  std::mt19937_64 rng_;
  std::string game_;
  double rate_;
  std::string lastSig_;
  std::vector<std::pair<long, int>> later_;
  std::vector<InputScript::Event> queued_;
  std::set<std::pair<std::string, std::optional<int>>> methods_;
};

// Set only while run is playing a case, the shortened trials of minimise included; null otherwise.
Case* g_current = nullptr;

// What follows the frame and verb depends on the verb: "120 tap 270 760" for a point, or the
// method and an optional number for a click. The text has to stay readable to InputScript::parse.
std::string line(const InputScript::Event& e) {
  std::ostringstream s;
  s << e.frame << ' ' << e.verb;
  if (e.verb == "click") {
    s << ' ' << e.text;
    if (e.arg) s << ' ' << *e.arg;
  } else if (e.verb == "command") {
    s << ' ' << e.text;
  } else {
    s << ' ' << e.at.x << ' ' << e.at.y;
  }
  return s.str();
}

// A finding with its counts taken out: "knife: # live levels".
std::string kind(const std::string& finding) {
  // Digits are replaced one for one, so 2 and 3 live levels are the same kind, but 10 becomes "##"
  // and is a different one.
  std::string k = finding;
  for (char& ch : k)
    if (std::isdigit(static_cast<unsigned char>(ch))) ch = '#';
  return k;
}

}  // namespace

Case* currentCase() { return g_current; }

std::string toScript(const Case& c) {
  std::ostringstream s;
  // The "# key: " lines must match the prefixes parseCase looks for, down to the space after the
  // colon.
  s << "# play fuzzer case; replay in the program with the settings below in a file:\n"
    << "#   vantorel " << c.game << " --headless --seed " << c.seed << " --frames " << c.frames
    << " --prefs NEW.db --settings S.json --input THIS\n"
    << "# game: " << c.game << "\n# seed: " << c.seed << "\n# frames: " << c.frames << "\n# settings: " << c.settings
    << "\n";
  if (!c.note.empty()) s << "# finding: " << c.note << "\n";
  for (auto& e : c.events) s << line(e) << "\n";
  return s.str();
}

// Reads the text twice, first for the header lines and then, through InputScript::parse, for the
// events. A header missing from the text leaves that field of out as it was, and a repeated one
// takes the last value.
bool parseCase(const std::string& text, const std::string& name, Case& out, std::string& error) {
  std::istringstream in(text);
  std::string l;
  while (std::getline(in, l)) {
    auto field = [&](const char* key, std::string& v) {
      const std::string k = std::string("# ") + key + ": ";
      if (l.rfind(k, 0) != 0) return false;
      v = l.substr(k.size());
      return true;
    };
    std::string v;
    // stoull and stol throw when no number can be read or it is out of range; that becomes an
    // error message instead of ending the program.
    try {
      if (field("game", v)) out.game = v;
      else if (field("seed", v)) out.seed = std::stoull(v);
      else if (field("frames", v)) out.frames = std::stol(v);
      else if (field("settings", v)) out.settings = v;
      else if (field("finding", v)) out.note = v;
    } catch (...) {
      error = name + ": bad header line \"" + l + "\"";
      return false;
    }
  }
  if (out.game != "knife" && out.game != "sandbox") {
    error = name + ": the game must be knife or sandbox, got \"" + out.game + "\"";
    return false;
  }
  out.events.clear();
  return InputScript::parse(text, name, out.events, error);
}

Case randomCase(const std::string& game, uint64_t seed) {
  // Generator seeds the same engine type with the plain seed. The changed seed here keeps the
  // choice of settings and length from repeating its first draws.
  std::mt19937_64 r(seed ^ 0x9E3779B97F4A7C15ull);
  Case c;
  c.game = game;
  c.seed = seed;
  const char* settings[] = {
      "{}",
      R"({"ads": {"fill": 0}})",
      R"({"ads": {"fail_show": true}})",
      R"({"ads": {"load_seconds": 0.05}})",
      R"({"ads": {"load_seconds": 0.01, "fill": 1}})",
      R"({"ads": {"load_seconds": 0.3, "fill": 0.5, "fail_show": true}})",
  };
  // The divisor has to match the number of entries, here and for the lengths below.
  c.settings = settings[r() % 6];
  const long lengths[] = {1500, 3000, 6000, 12000};
  c.frames = lengths[r() % 4];
  return c;
}

void setLogFile(std::string path) { g_logFile = std::move(path); }

Result run(Case& c, bool generate, const std::function<void(const Case&)>& onFrame) {
  Result res;
  // Comes first because the setup below works on the engine state it provides. It also outlives
  // sys, whose destructor still needs the engine.
  Runtime runtime;  // a fresh engine for every case
  resetGameStatics();
  Log::open(g_logFile);
  Log::capture(true);
  Settings::loadText(c.settings, "playfuzz-settings.json");
  Prefs::open(":memory:");
  Random::seed(c.seed);
  Assets::setRoot(Assets::locateDefault());
  Engine::Options o;
  o.fixedDt = 1.0 / 300.0;
  Engine::get().configure(o);
  {
    Systems sys;
    // Set before the game starts, so a crash while starting is also saved with its case.
    g_current = &c;
    std::unique_ptr<Generator> gen;
    if (generate) {
      c.events.clear();
      gen = std::make_unique<Generator>(c.seed, c.game);
    } else {
      sys.script.setEvents(c.events);
    }
    // When the start fails the frame loop is skipped, leaving frame at -1 and frames at 0, but the
    // cleanup below still runs.
    if (!Games::start(c.game, true)) {
      res.failed = true;
      res.finding = "start: the game " + c.game + " did not start";
    }
    // Used in replay only, to count the events due so far. It stops at the first event of a later
    // frame, so the events must be in frame order.
    size_t delivered = 0;
    for (long f = 0; !res.failed && f < c.frames; ++f) {
      if (gen) {
        std::vector<InputScript::Event> now;
        gen->emit(f, now);
        for (auto& e : now) e.line = static_cast<int>(c.events.size()) + 1;
        // Stored before the frame runs, so a case saved from a crash in this frame includes the
        // events that led to it. It must also come before now is moved away below.
        c.events.insert(c.events.end(), now.begin(), now.end());
        res.events += static_cast<long>(now.size());
        sys.script.setEvents(std::move(now));
      } else {
        while (delivered < c.events.size() && c.events[delivered].frame <= f) ++delivered;
        res.events = static_cast<long>(delivered);
      }
      Engine::get().frame();
      ++res.frames;
      // A quit ends the case at once, without the invariant check or the onFrame call.
      if (Engine::get().quitting()) {
        res.failed = true;
        res.frame = f;
        res.finding = "quit: the game stopped itself";
        break;
      }
      std::string fault = check(c.game);
      if (!fault.empty()) {
        res.failed = true;
        res.frame = f;
        res.finding = fault;
      }
      // Called for a frame that broke an invariant too; the loop ends only afterwards.
      if (onFrame) onFrame(c);
    }
    g_current = nullptr;
    // The runtime stops while the systems in sys are still alive; they are removed from the engine
    // at the end of this block.
    runtime.stop();
    resetGameStatics();
  }
  return res;
}

// Cuts out blocks of events, first half the list, then ever smaller ones down to single events,
// and keeps a cut when the replay still fails the same way. Eight events are tried in blocks of 4,
// 2 and 1. If no cut holds, the events of c come back unchanged.
Case minimise(const Case& c, const std::string& finding, int maxReplays, double maxSeconds) {
  Case best = c;
  int replays = 0;
  const auto start = std::chrono::steady_clock::now();
  // Both budgets are looked at between replays, so one already running is finished even when it
  // passes the time limit.
  auto spent = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= maxSeconds; };
  auto fails = [&](Case& t) {
    ++replays;
    Result r = run(t, false);
    // A different kind of finding counts as no failure, so the search cannot drift to another
    // fault. On a match the case is also cut to end at the failing frame: frame 41, counted from
    // 0, needs 42 frames.
    if (r.failed && kind(r.finding) == kind(finding)) {
      t.frames = r.frame + 1;
      return true;
    }
    return false;
  };
  for (size_t chunk = std::max<size_t>(1, best.events.size() / 2); chunk >= 1 && replays < maxReplays && !spent(); chunk /= 2) {
    // at moves on only when a cut is refused. After an accepted one the following events have slid
    // into its place and are tried next.
    for (size_t at = 0; at < best.events.size() && replays < maxReplays && !spent();) {
      Case t = best;
      // The last block may be short: with 5 events and blocks of 2, the one at 4 ends at 5.
      const size_t end = std::min(t.events.size(), at + chunk);
      t.events.erase(t.events.begin() + static_cast<long>(at), t.events.begin() + static_cast<long>(end));
      if (fails(t)) best = t;
      else at += chunk;
    }
    if (chunk == 1) break;
  }
  // Cuts leave gaps in the numbering, so the events left are numbered from 1 again.
  for (size_t i = 0; i < best.events.size(); ++i) best.events[i].line = static_cast<int>(i) + 1;
  return best;
}

}  // namespace vt::playfuzz
