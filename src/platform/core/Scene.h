#pragma once
// The running game's list of scene files and loading by index. A load asked for
// during a frame happens at the end of that frame.
#include <string>
#include <vector>

#include "platform/core/Service.h"

namespace vt {

class SceneManager {
 public:
  // The running game's scene files, under the game's name.
  static void setList(std::vector<std::string> files, std::string game = {});
  static const std::vector<std::string>& list();
  static const std::string& game();
  static int current();
  // Asks for scene `index` of the running game's list (applied at frame end).
  static void LoadScene(int index);
  // Engine side: loads now. Everything not kept on load is removed first.
  // False (with one error line) when the index or the file is bad.
  static bool loadNow(int index);
  static bool applyPending();
  static bool hasPending();
};

// The running game's scene list and loads, owned by the runtime.
struct SceneService : Service<SceneService> {
  std::vector<std::string> files;
  std::string game;  // the name the list was set under
  int index = -1;  // of the scene loaded last
  int pending = -1;
};

}  // namespace vt
