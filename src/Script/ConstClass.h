/*
 * Gives the command names one shared spelling as compile-time C strings. Comparing two of them
 * with == compares addresses, so a comparison by text needs a std::string on one side, as in
 * KnifePause::Route.
 */
#pragma once
// The names of the commands that reach the game from its host; each value is its own name.
class ConstClass {
 public:
  static constexpr const char* SHOW_INTER = "SHOW_INTER";
  static constexpr const char* SHOW_VIDEO = "SHOW_VIDEO";
  static constexpr const char* SHOW_BANNER = "SHOW_BANNER";
  static constexpr const char* SHOW_BANNER_TOP = "SHOW_BANNER_TOP";
  static constexpr const char* HIDE_BANNER = "HIDE_BANNER";
  static constexpr const char* SHOW_NATIVE_BANNER = "SHOW_NATIVE_BANNER";
  static constexpr const char* GAMEOVER = "GAMEOVER";
  static constexpr const char* HISCORE = "HISCORE";
  static constexpr const char* STARTTIME = "STARTTIME";
  static constexpr const char* COMPLETE_NEXT = "COMPLETE_NEXT";
  static constexpr const char* STOP_SOUND = "STOP_SOUND";
  static constexpr const char* PLAY_SOUND = "PLAY_SOUND";
  // KnifePause sends this and GAME_PLAY to Control::AdsManage. With no router it sets the time
  // scale itself, to 0 for this name and 1 otherwise.
  static constexpr const char* GAME_PAUSE = "GAME_PAUSE";
  static constexpr const char* GAME_PLAY = "GAME_PLAY";
  static constexpr const char* ADS_ON = "ADS_ON";
  static constexpr const char* ADS_OFF = "ADS_OFF";
  static constexpr const char* LEVELSKIP = "LEVELSKIP";
  static constexpr const char* NEXTCLICK = "NEXTCLICK";
  static constexpr const char* RESTARTAD = "RESTARTAD";
  static constexpr const char* KINFEAD = "KINFEAD";
};
