#pragma once
// The games this program holds and their scene lists.
#include <string>
#include <vector>

namespace vt {

struct GameInfo {
  std::string id;     // "knife", "sandbox", "chooser"
  std::string title;
  std::vector<std::string> scenes;  // asset-relative scene files, index 0 first
};

class Games {
 public:
  static const std::vector<GameInfo>& all();
  static const GameInfo* find(const std::string& id);
  // Makes id the running game and asks for its first scene (at the end of this frame,
  // or at once with now). False when no such game.
  static bool start(const std::string& id, bool now = false);
  static const std::string& running();
};

}  // namespace vt
