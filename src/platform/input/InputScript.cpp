/*
 * Turns script text into timed events and plays them into Input, the click handlers and
 * HostChannel. load parses a whole file and installs the result only on success; input then walks
 * the list with next_, firing what is due at the engine's current frame. Taps and key presses
 * leave their release in a pending list for the next frame. Playback relies on frame order, which
 * parse enforces. Click handlers live in InputScriptService, apart from any one script.
 */
#include "platform/input/InputScript.h"

#include <fstream>
#include <sstream>

#include "platform/core/Log.h"
#include "platform/core/Screen.h"
#include "platform/host/HostChannel.h"
#include "platform/input/Input.h"

namespace vt {
namespace {
std::vector<std::pair<int, InputScript::ClickHandler>>& clickHandlers() {
  return InputScriptService::current().clickHandlers;
}
// Scales each axis on its own, so the middle of the reference window lands in the middle of the
// screen at any size.
Vec2 toWindow(Vec2 ref) {
  return {ref.x * Screen::width() / float(Screen::kReferenceWidth), ref.y * Screen::height() / float(Screen::kReferenceHeight)};
}
bool readNumber(std::istringstream& in, float& v) { return static_cast<bool>(in >> v); }
// The keys a script can press: Space and Enter are both the action key.
bool keyNamed(const std::string& name, Input::Key& k) {
  // Names must match exactly, in lower case. An unknown name returns false and leaves k as it was.
  if (name == "escape") k = Input::Key::Escape;
  else if (name == "space" || name == "enter") k = Input::Key::Action;
  else if (name == "f3") k = Input::Key::F3;
  else if (name == "m") k = Input::Key::M;
  else return false;
  return true;
}
}  // namespace

int InputScript::addClickHandler(ClickHandler h) {
  InputScriptService& s = InputScriptService::current();
  // Ids count up from 1 and are not reused, so an old id cannot remove a newer handler.
  s.clickHandlers.push_back({s.next, std::move(h)});
  return s.next++;
}

void InputScript::removeClickHandler(int id) {
  // Uses find instead of current, so a removal when there is no service does nothing.
  if (InputScriptService* s = InputScriptService::find())
    std::erase_if(s->clickHandlers, [id](const auto& p) { return p.first == id; });
}

bool InputScript::parse(const std::string& text, const std::string& name, std::vector<Event>& out, std::string& error) {
  std::istringstream lines(text);
  std::string line;
  int n = 0;
  long lastFrame = 0;
  auto bad = [&](const std::string& why) {
    error = "Input script " + name + " line " + std::to_string(n) + ": " + why;
    return false;
  };
  while (std::getline(lines, line)) {
    ++n;
    // load reads in binary, so files with CRLF line ends keep the carriage return, which would
    // otherwise end up in a command's text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '#') continue;
    std::istringstream in(line);
    Event e;
    e.line = n;
    std::string frameText;
    in >> frameText;
    try {
      size_t used = 0;
      e.frame = std::stol(frameText, &used);
      // stol stops at the first character that is no digit: "12x" gives 12 with used 2 of 3
      // characters, and is refused here.
      if (used != frameText.size() || e.frame < 0) throw std::invalid_argument("frame");
    } catch (...) {
      return bad("expected a frame number first, got \"" + frameText + "\"");
    }
    // input stops at the first event that is not yet due, so an earlier frame listed later would
    // be held back. Equal frames are fine.
    if (e.frame < lastFrame) return bad("frame " + frameText + " comes before an earlier line's frame");
    lastFrame = e.frame;
    if (!(in >> e.verb)) return bad("expected a verb after the frame number");
    if (e.verb == "down" || e.verb == "move" || e.verb == "up" || e.verb == "tap") {
      if (!readNumber(in, e.at.x) || !readNumber(in, e.at.y)) return bad(e.verb + " needs two numbers, X Y");
      std::string extra;
      if (in >> extra) return bad("unexpected \"" + extra + "\" after " + e.verb + " X Y");
    } else if (e.verb == "click") {
      if (!(in >> e.text)) return bad("click needs a method name");
      std::string argText;
      if (in >> argText) {
        try {
          size_t used = 0;
          e.arg = std::stoi(argText, &used);
          if (used != argText.size()) throw std::invalid_argument("arg");
        } catch (...) {
          return bad("click argument must be an integer, got \"" + argText + "\"");
        }
        std::string extra;
        if (in >> extra) return bad("unexpected \"" + extra + "\" after click METHOD ARG");
      }
    } else if (e.verb == "key") {
      Input::Key k{};
      if (!(in >> e.text) || !keyNamed(e.text, k)) return bad("key needs one of escape, space, enter, f3, m");
      std::string extra;
      if (in >> extra) return bad("unexpected \"" + extra + "\" after key NAME");
    } else if (e.verb == "command") {
      std::string rest;
      std::getline(in, rest);
      // Only the one separating space goes; further leading spaces stay part of the command.
      if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
      if (rest.empty()) return bad("command needs a command name");
      e.text = rest;
    } else {
      return bad("unknown verb \"" + e.verb + "\" (down, move, up, tap, key, click, command)");
    }
    out.push_back(std::move(e));
  }
  return true;
}

bool InputScript::load(const std::string& path, std::string& error) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    error = "Input script " + path + ": cannot be read";
    return false;
  }
  std::stringstream ss;
  ss << f.rdbuf();
  std::vector<Event> ev;
  // Parses into a local list, so a bad script leaves the current events and next_ untouched.
  if (!parse(ss.str(), path, ev, error)) return false;
  setEvents(std::move(ev));
  return true;
}

void InputScript::input() {
  const long frame = Engine::get().frameIndex();
  // Releases run before new events. With taps on frames 5 and 6, frame 6 first lets go of the
  // first tap, then presses again, so the pointer ends the frame held.
  for (size_t i = 0; i < pendingUps_.size();) {
    if (pendingUps_[i].first <= frame) {
      Input::pointerUp(pendingUps_[i].second);
      pendingUps_.erase(pendingUps_.begin() + i);
    } else {
      ++i;
    }
  }
  for (size_t i = 0; i < pendingKeyUps_.size();) {
    if (pendingKeyUps_[i].first <= frame) {
      Input::keyUp(pendingKeyUps_[i].second);
      pendingKeyUps_.erase(pendingKeyUps_.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
  // Also catches up on events whose frame has already passed, in list order.
  while (next_ < events_.size() && events_[next_].frame <= frame) {
    const Event& e = events_[next_++];
    Vec2 p = toWindow(e.at);
    if (e.verb == "down") Input::pointerDown(p);
    else if (e.verb == "move") Input::pointerMove(p);
    else if (e.verb == "up") Input::pointerUp(p);
    else if (e.verb == "tap") {
      Input::pointerDown(p);
      pendingUps_.push_back({frame + 1, p});
    } else if (e.verb == "key") {
      Input::Key k{};
      keyNamed(e.text, k);
      Input::keyDown(k);
      pendingKeyUps_.push_back({frame + 1, k});
    } else if (e.verb == "click") {
      bool pressed = false;
      auto handlers = clickHandlers();  // a handler may add or remove handlers
      for (auto& [id, h] : handlers)
        if (h(e.text, e.arg)) { pressed = true; break; }
      if (!pressed)
        Log::info("Input script line " + std::to_string(e.line) + ": no shown button is bound to " + e.text +
                  (e.arg ? " " + std::to_string(*e.arg) : std::string()));
    } else if (e.verb == "command") {
      HostChannel::deliver(e.text);
    }
  }
}

}  // namespace vt
