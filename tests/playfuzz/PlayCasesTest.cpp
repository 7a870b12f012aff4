// Every case the play fuzzer saved (tests/playfuzz/cases), replayed in this
// process: each once broke an invariant; now none may.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "playfuzz/PlayHarness.h"

namespace {

std::vector<std::string> savedCases() {
  std::vector<std::string> out;
  const std::filesystem::path dir = std::filesystem::path(VT_TEST_DATA) / "playfuzz" / "cases";
  // A missing directory gives an empty list here, where directory_iterator would throw.
  if (std::filesystem::is_directory(dir))
    for (auto& f : std::filesystem::directory_iterator(dir))
      if (f.path().extension() == ".txt") out.push_back(f.path().string());
  // Directory iteration has no fixed order, so the sort keeps the tests in the same order from run
  // to run.
  std::sort(out.begin(), out.end());
  return out;
}

class SavedCase : public ::testing::TestWithParam<std::string> {};

TEST_P(SavedCase, ReplaysWithNoFinding) {
  std::ifstream f(GetParam());
  std::stringstream ss;
  ss << f.rdbuf();
  vt::playfuzz::Case c;
  std::string err;
  ASSERT_TRUE(vt::playfuzz::parseCase(ss.str(), GetParam(), c, err)) << err;
  vt::playfuzz::Result r = vt::playfuzz::run(c, false);
  EXPECT_FALSE(r.failed) << "frame " << r.frame << ": " << r.finding << "\n(saved for: " << c.note << ")";
  // run stops early at a finding, so equal counts show the case was played to its full length.
  EXPECT_EQ(r.frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Cases, SavedCase, ::testing::ValuesIn(savedCases()),
                         [](const ::testing::TestParamInfo<std::string>& i) {
                           std::string n = std::filesystem::path(i.param).stem().string();
                           // gtest takes only letters, digits and underscores in a test name, so
                           // knife-12-finding becomes knife_12_finding.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });
// With no saved cases the suite has no tests, which gtest would otherwise report as a failure.
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(SavedCase);

}  // namespace
