// Prints the collider outline of every sprite (see OutlineDump.h) as the desktop traces them.
//   vt_outlines [ASSET_DIR]
#include <cstdio>

#include "app/OutlineDump.h"
#include "platform/core/App.h"
#include "platform/runtime/Runtime.h"

int main(int argc, char** argv) {
  vt::Runtime runtime;
  vt::Assets::setRoot(argc > 1 ? argv[1] : vt::Assets::locateDefault());
  std::puts(vt::outlineDump().c_str());
  return 0;
}
