#include "app/KnifeBot.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "Script/LevelScript.h"
#include "Script/Ui_Maneger.h"
#include "Script/kinfe.h"
#include "app/Games.h"
#include "platform/ads/Overlay.h"
#include "platform/core/App.h"
#include "platform/core/Entity.h"
#include "platform/core/Log.h"
#include "platform/core/Prefs.h"
#include "platform/core/Screen.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/ui/EventSystem.h"

namespace vt {
namespace {

[[maybe_unused]] const bool registered = Systems::add("knife_bot", KnifeBot::kOrder, [](const AppConfig& cfg) {
  return cfg.bot ? std::make_unique<KnifeBot>() : std::unique_ptr<KnifeBot>();
});

constexpr Vec2 kThrowTap{270, 760};  // reference pixels: open play area, clear of every control and the banner
constexpr float kClickPeriod = 0.3f;  // seconds between presses of a panel's button
constexpr float kClearance = 0.04f;   // extra room kept between two knives, world units
constexpr int kSamples = 6;           // points checked along each physics step

bool shown(const EntityRef& e) { return e && e->activeInHierarchy(); }

Vec2 rotate(Vec2 v, float deg) {
  const float r = deg * kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return {c * v.x - s * v.y, s * v.x + c * v.y};
}

float dist2PointSegment(Vec2 p, Vec2 a, Vec2 b) {
  const Vec2 ab = b - a;
  const float len2 = ab.x * ab.x + ab.y * ab.y;
  float t = len2 > 0 ? ((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2 : 0;
  t = std::clamp(t, 0.0f, 1.0f);
  const Vec2 d = p - (a + ab * t);
  return d.x * d.x + d.y * d.y;
}

float cross(Vec2 a, Vec2 b) { return a.x * b.y - a.y * b.x; }

// An obstacle on the log as seen from the log's centre, to be turned with it.
struct OnLog {
  Vec2 offset;      // centre minus the log's centre, now
  Vec2 halfAxis;    // half its length along its own up axis, now
  float halfWidth;
};

// Half the width and half the length of what an entity collides with, in world
// units: its polygon or box collider (its sprite when it has neither).
Vec2 halfSize(const Entity& e) {
  Vec2 h{};
  if (auto* poly = e.GetComponent<PolygonCollider2D>(); poly && poly->pathCount() > 0) {
    for (int i = 0; i < poly->pathCount(); ++i)
      for (Vec2 p : poly->GetPath(i)) h = {std::max(h.x, std::fabs(p.x)), std::max(h.y, std::fabs(p.y))};
  } else if (auto* box = e.GetComponent<BoxCollider2D>()) {
    h = {box->size().x / 2 + std::fabs(box->offset().x), box->size().y / 2 + std::fabs(box->offset().y)};
  } else if (auto* r = e.GetComponent<SpriteRenderer>()) {
    h = r->drawnSize() * 0.5f;
  }
  const Vec3 k = e.lossyScale();
  return {h.x * std::fabs(k.x), h.y * std::fabs(k.y)};
}

void collectObstacles(const Entity& e, Vec2 centre, std::vector<OnLog>& out) {
  for (Entity* c : e.children()) {
    if (!c->activeInHierarchy() || c->removalPending()) continue;
    if ((c->tag == "kin" || c->tag == "kin2") && c->GetComponent<Collider2D>()) {
      const Vec2 h = halfSize(*c);
      out.push_back({c->position().xy() - centre, c->up() * h.y, h.x});
    }
    collectObstacles(*c, centre, out);
  }
}

}  // namespace

float KnifeBot::SegmentDistance(Vec2 p1, Vec2 q1, Vec2 p2, Vec2 q2) {
  const Vec2 d1 = q1 - p1, d2 = q2 - p2;
  const float c1 = cross(d1, p2 - p1), c2 = cross(d1, q2 - p1);
  const float c3 = cross(d2, p1 - p2), c4 = cross(d2, q1 - p2);
  if (((c1 > 0 && c2 < 0) || (c1 < 0 && c2 > 0)) && ((c3 > 0 && c4 < 0) || (c3 < 0 && c4 > 0))) return 0;
  const float m = std::min({dist2PointSegment(p1, p2, q2), dist2PointSegment(q1, p2, q2), dist2PointSegment(p2, p1, q1),
                            dist2PointSegment(q2, p1, q1)});
  return std::sqrt(m);
}

bool KnifeBot::ThrowIsSafe(const LevelScript& level, const kinfe& knife) {
  Entity* log = level.obstical.get();
  Rigidbody2D* body = knife.body();
  auto* circle = log ? log->GetComponent<CircleCollider2D>() : nullptr;
  const float dt = Time::deltaTime();
  if (!log || !body || !circle || dt <= 0) return false;
  const float mass = body->mass();
  if (mass <= 0 || knife.force <= 0) return false;
  const float v = knife.force / mass;  // the throw's impulse, as a speed

  const Vec2 centre = log->position().xy();
  const Vec3 logScale = log->lossyScale();
  const float radius = circle->radius() * std::max(std::fabs(logScale.x), std::fabs(logScale.y));
  const Vec2 start = knife.entity().position().xy();
  const Vec2 half = halfSize(knife.entity());
  const float dx = start.x - centre.x;
  if (std::fabs(dx) >= radius) return false;
  const float rimY = centre.y - std::sqrt(radius * radius - dx * dx);
  float turn = 0;  // the log's turn per frame
  if (level.left) turn += level.speed;
  if (level.right) turn -= level.speed;

  std::vector<OnLog> obstacles;
  collectObstacles(*log, centre, obstacles);
  float reach = 0;
  for (const OnLog& o : obstacles) reach = std::max(reach, o.offset.length() + o.halfAxis.length());

  // This frame's physics steps run before the impulse; later steps move the knife.
  const double step = Engine::fixedStep();
  double acc = Engine::get().stepAlpha() * step + dt;
  for (int i = 0; i < Engine::kMaxStepsPerFrame && acc + 1e-9 >= step; ++i) acc -= step;
  auto framesUntilStep = [&](int n) {  // frames (from this one) whose updates run before step n
    return std::max(1.0, std::ceil((step * n - acc - 1e-9) / dt));
  };

  float tipBefore = start.y + half.y;
  float angleBefore = turn * static_cast<float>(framesUntilStep(1) - 1);
  for (int n = 1; n < 200; ++n) {
    const float angle = turn * static_cast<float>(framesUntilStep(n));
    const float tip = std::min(start.y + half.y + v * static_cast<float>(step) * n, rimY);
    if (tip >= centre.y - reach - 2 * half.y) {
      // Through the step the knife moves on; a stuck knife turns along with it
      // (its body is driven), a fixed obstacle stands where the step put it.
      for (int i = 0; i <= kSamples; ++i) {
        const float f = static_cast<float>(i) / kSamples;
        const float t = tipBefore + (tip - tipBefore) * f;
        const Vec2 a{start.x, t - 2 * half.y}, b{start.x, t};
        for (const float turned : {angleBefore + (angle - angleBefore) * f, angle})
          for (const OnLog& o : obstacles) {
            const Vec2 c = centre + rotate(o.offset, turned), h = rotate(o.halfAxis, turned);
            if (SegmentDistance(a, b, c - h, c + h) < half.x + o.halfWidth + kClearance) return false;
          }
      }
    }
    if (tip >= rimY) return true;
    tipBefore = tip;
    angleBefore = angle;
  }
  return false;
}

void KnifeBot::press(Vec2 ref) {
  const Vec2 p{ref.x * Screen::width() / float(Screen::kReferenceWidth),
               ref.y * Screen::height() / float(Screen::kReferenceHeight)};
  Input::pointerDown(p);
  holding_ = true;
  heldAt_ = p;
}

bool KnifeBot::clickEvery(const std::string& method) {
  const double now = Time::unscaledTime();
  if (now < nextClickAt_) return false;
  nextClickAt_ = now + kClickPeriod;
  return EventSystem::ClickBound(method, std::nullopt);
}

void KnifeBot::input() {
  if (holding_) {  // a press lasts one frame
    Input::pointerUp(heldAt_);
    holding_ = false;
    return;
  }
  if (!Games::running().empty() && Games::running() != "knife") return;

  const ads::Overlay& overlay = ads::Overlay::current();
  if (overlay.consentForm.shown) {
    const ads::Rect& r = overlay.consentForm.doNotConsentButton;
    press({r.x + r.w / 2, r.y + r.h / 2});
    return;
  }
  if (overlay.fullScreen.shown) {
    if (overlay.fullScreen.closeShown) {
      const ads::Rect& r = overlay.fullScreen.closeButton;
      press({r.x + r.w / 2, r.y + r.h / 2});
    }
    return;
  }
  watchPanels();
}

void KnifeBot::watchPanels() {
  Ui_Maneger* ui = Ui_Maneger::Instance.get();
  if (!ui || !ui->started()) return;
  const long long shownLevel = Prefs::GetInt("level") + 1LL;
  if (shown(ui->Winpanal)) {
    if (!winSeen_) Log::info("Knife bot won level " + std::to_string(shownLevel));
    winSeen_ = true;
    clickEvery("NextLevel");
    return;
  }
  winSeen_ = false;
  if (shown(ui->GameOverPanel)) {
    if (!overSeen_) Log::info("Knife bot lost level " + std::to_string(shownLevel));
    overSeen_ = true;
    clickEvery("Restart");
    return;
  }
  overSeen_ = false;
  if (shown(ui->HomePanel)) {
    clickEvery("StartGame");
    return;
  }
  if (shown(ui->PlayPanle)) tryThrow();
}

bool KnifeBot::KnifeIsReady(const LevelScript& level, const kinfe& knife) {
  if (level.OnMoush || !knife.started() || !knife.answersTaps() || !knife.KinfDotwn) return false;
  const Entity& k = knife.entity();
  Rigidbody2D* body = knife.body();
  if (!body || body->isKinematic() || body->velocity().length() > 1e-3f || k.parent() != level.kifeperent.get())
    return false;
  // The knife has settled after its pop and the log after its appear animation.
  Entity* log = level.obstical.get();
  if (!log || !log->activeInHierarchy() || std::fabs(log->localScale().x - 1) > 1e-3f) return false;
  if (auto* tmpl = level.kinfepre.get(); tmpl && std::fabs(k.localScale().x - tmpl->localScale().x) > 1e-3f) return false;
  return true;
}

void KnifeBot::tryThrow() {
  LevelScript* level = LevelScript::instance.get();
  kinfe* knife = kinfe::Instance.get();
  if (!level || !knife) return;
  // A tap that did not take (it met a control) is tried again.
  if (knife->handle() == thrown_ && Time::unscaledTime() < thrownAt_ + 0.5) return;
  if (!KnifeIsReady(*level, *knife) || !ThrowIsSafe(*level, *knife)) return;
  thrown_ = knife->handle();
  thrownAt_ = Time::unscaledTime();
  press(kThrowTap);
}

}  // namespace vt
