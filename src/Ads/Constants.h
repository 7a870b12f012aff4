#pragma once
// Result names of the ad flow, kept with the ad configuration. Nothing reads them yet.
struct Constants {
  static constexpr const char* SKIP = "SKIP";
  static constexpr const char* REWORD = "REWORD";
  static constexpr const char* FAIL = "FAIL";
  static constexpr const char* RETRY = "RETRY";
  static constexpr const char* NEXT = "NEXT";
};
