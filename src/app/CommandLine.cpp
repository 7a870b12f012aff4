/*
 * Turns the program's arguments into an AppConfig, or into a message about the first argument it
 * cannot accept. A single pass from left to right compares each argument with the known options,
 * and an option that needs a value takes the next argument. Help and version only set flags and
 * parsing goes on, so a later mistake is still reported. The usage text is written separately from
 * the parser, so a new option or limit has to be entered in both.
 */
#include "app/CommandLine.h"

#include <cstdlib>

namespace vt {
namespace {

// The number must reach the end of the string: "12" passes, while "12x", "1.5" and "0x10" stop
// early and are refused. An empty string is refused first because strtol would end at its
// terminator and it would pass as 0. On failure out is left alone.
bool parseLong(const std::string& s, long& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  long v = std::strtol(s.c_str(), &end, 10);
  if (*end) return false;
  out = v;
  return true;
}

// Works as parseLong does, but strtod also accepts "inf" and "nan", so the caller has to check the
// range.
bool parseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  double v = std::strtod(s.c_str(), &end);
  if (*end) return false;
  out = v;
  return true;
}

}  // namespace

std::string usageText() {
  return "Usage: vantorel [knife|sandbox] [options]\n"
         "With no game named, the game chooser opens.\n"
         "\n"
         "Options:\n"
         "  --headless          no window and no audio device; frames still render offscreen\n"
         "  --fixed-dt S        every frame advances the game clock by S seconds (headless: 1/300)\n"
         "  --frames N          quit after N frames\n"
         "  --input FILE        replay a script of input events and commands\n"
         "  --screenshot N:FILE write frame N as a PNG file (repeatable)\n"
         "  --prefs FILE        preference store (default: the user's data folder)\n"
         "  --settings FILE     settings file (default: the user's config folder)\n"
         "  --seed N            seed every random draw\n"
         "  --stats FILE        write frame statistics as JSON at exit\n"
         "  --log FILE          diagnostic log (default: standard error)\n"
         "  --assets DIR        asset folder (default: the one installed with the program)\n"
         "  --bot               play by itself\n"
         "  --commands          read host commands from standard input, one per line\n"
         "  --fullscreen        start in fullscreen\n"
         "  --window WxH        window size in pixels (default 540x960)\n"
         "  --help              show this help and exit\n"
         "  --version           show the version and exit\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine r;
  AppConfig& c = r.config;
  bool fixedGiven = false;
  // Returns a copy of r with the settings read so far still in it, so the error must be looked at
  // before the configuration is used.
  auto fail = [&](const std::string& e) {
    r.error = e;
    return r;
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // Moves i past the value so that the loop does not read it as an option. The value is taken as
    // it stands: "--log --bot" logs to a file named --bot and does not turn on the bot.
    auto value = [&](std::string& out) -> bool {
      if (i + 1 >= args.size()) return false;
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") r.help = true;
    else if (a == "--version") r.version = true;
    else if (a == "--headless") c.headless = true;
    else if (a == "--bot") c.bot = true;
    else if (a == "--commands") c.commands = true;
    else if (a == "--fullscreen") c.fullscreen = true;
    else if (a == "--fixed-dt") {
      // Written as not above 0 because a comparison with NaN is false; testing for at most 0 would
      // let NaN through.
      if (!value(v) || !parseDouble(v, c.fixedDt) || !(c.fixedDt > 0) || c.fixedDt > 1)
        return fail("--fixed-dt needs a number of seconds above 0 and at most 1");
      fixedGiven = true;
    } else if (a == "--frames") {
      if (!value(v) || !parseLong(v, c.frames) || c.frames < 0) return fail("--frames needs a whole number of frames");
    } else if (a == "--seed") {
      long s = 0;
      if (!value(v) || !parseLong(v, s)) return fail("--seed needs a whole number");
      // A negative seed wraps around, so -1 becomes the largest unsigned value. The seeded flag
      // tells a given seed of 0 from no seed at all.
      c.seed = static_cast<unsigned long long>(s);
      c.seeded = true;
    } else if (a == "--screenshot") {
      if (!value(v)) return fail("--screenshot needs N:FILE");
      // Only the first colon separates, so "120:a:b.png" means frame 120 and the file a:b.png.
      size_t colon = v.find(':');
      long n = 0;
      if (colon == std::string::npos || !parseLong(v.substr(0, colon), n) || n < 0 || colon + 1 >= v.size())
        return fail("--screenshot needs N:FILE, a frame number and a file name, got \"" + v + "\"");
      c.screenshots.push_back({n, v.substr(colon + 1)});
    } else if (a == "--window") {
      if (!value(v)) return fail("--window needs WxH");
      size_t x = v.find('x');
      long w = 0, h = 0;
      // The missing x must be tested first, since npos + 1 wraps to 0 and the second size would be
      // read from the start of the string. "800x600x2" fails because "600x2" is not a whole
      // number. The limits are checked before the sizes are narrowed to int.
      if (x == std::string::npos || !parseLong(v.substr(0, x), w) || !parseLong(v.substr(x + 1), h) || w < 100 ||
          h < 100 || w > 16384 || h > 16384)
        return fail("--window needs WxH, two sizes in pixels from 100 to 16384, got \"" + v + "\"");
      c.windowW = static_cast<int>(w);
      c.windowH = static_cast<int>(h);
    } else if (a == "--input" || a == "--prefs" || a == "--settings" || a == "--stats" || a == "--log" ||
               a == "--assets") {
      if (!value(v) || v.empty()) return fail(a + " needs a file or folder name");
      if (a == "--input") c.input = v;
      else if (a == "--prefs") c.prefs = v;
      else if (a == "--settings") c.settings = v;
      else if (a == "--stats") c.stats = v;
      else if (a == "--log") c.log = v;
      else c.assets = v;
    } else if (!a.empty() && a[0] == '-') {
      return fail("unknown option " + a);
    } else if (a == "knife" || a == "sandbox") {
      // A second name is refused even when it repeats the first.
      if (!c.game.empty()) return fail("only one game can be named");
      c.game = a;
    } else {
      return fail("unknown game \"" + a + "\" (knife or sandbox)");
    }
  }
  // This waits until all arguments are read, because --headless and --fixed-dt may come in either
  // order and a given step must win.
  if (c.headless && !fixedGiven) c.fixedDt = 1.0 / 300.0;
  return r;
}

}  // namespace vt
