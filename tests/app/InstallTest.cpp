// The installed tree: binary, assets, desktop entry and icons in their usual
// places, and the installed program runs from there with its own assets.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

TEST(Install, TheInstalledProgramRunsFromATemporaryPrefix) {
  const fs::path prefix = fs::temp_directory_path() / ("vt-install-" + std::to_string(::getpid()));
  fs::remove_all(prefix);
  const std::string install = std::string("\"") + VT_CMAKE + "\" --install \"" + VT_BUILD_DIR + "\" --prefix \"" +
                              prefix.string() + "\" > /dev/null";
  ASSERT_EQ(std::system(install.c_str()), 0);
  for (const char* f : {"bin/vantorel", "share/applications/vantorel.desktop",
                        "share/icons/hicolor/scalable/apps/vantorel.svg", "share/vantorel/assets/scenes/knife.json",
                        "share/vantorel/assets/scenes/sandbox.json", "share/vantorel/assets/scenes/chooser.json"})
    EXPECT_TRUE(fs::exists(prefix / f)) << f;
  std::ifstream desktop(prefix / "share/applications/vantorel.desktop");
  std::string text((std::istreambuf_iterator<char>(desktop)), {});
  EXPECT_NE(text.find("Exec=vantorel"), std::string::npos);

  // Run it from elsewhere, with the source tree out of reach: it must use the installed assets.
  const fs::path home = prefix / "home";
  fs::create_directories(home);
  const std::string run = "cd / && HOME=\"" + home.string() + "\" XDG_DATA_HOME=\"" + (home / "data").string() +
                          "\" XDG_CONFIG_HOME=\"" + (home / "config").string() + "\" \"" +
                          (prefix / "bin/vantorel").string() + "\" knife --headless --frames 30 --log \"" +
                          (prefix / "log.txt").string() + "\"";
  EXPECT_EQ(std::system(run.c_str()), 0);
  std::ifstream log(prefix / "log.txt");
  std::string logText((std::istreambuf_iterator<char>(log)), {});
  EXPECT_EQ(logText.find("error"), std::string::npos) << logText;
  EXPECT_TRUE(fs::exists(home / "data")) << "the store goes under the XDG data folder";
  fs::remove_all(prefix);
}
