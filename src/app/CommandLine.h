#pragma once
// The program's command line.
#include <string>
#include <vector>

#include "platform/core/App.h"

namespace vt {

struct ParsedCommandLine {
  AppConfig config;
  bool help = false;
  bool version = false;
  std::string error;  // non-empty: the arguments are wrong
};

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args);
std::string usageText();

}  // namespace vt
