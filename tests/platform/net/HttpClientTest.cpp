// The HTTP client on its own: answers arrive in a later frame, only https is
// spoken (redirects too), a request nobody holds is dropped, and the HTTP
// library is loaded only once a transfer is asked for.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include "ads/support/HttpsServer.h"
#include "platform/net/HttpClient.h"

using namespace vt;
using net::HttpClient;

namespace {

// Polls like the frame loop does, with short pauses, until the request is done.
bool settle(const std::shared_ptr<net::HttpRequest>& r) {
  // Gives up after 10000 rounds, ten seconds or more, and then returns false instead of hanging
  // the test.
  for (int i = 0; i < 10000 && !r->isDone(); ++i) {
    HttpClient::get().poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return r->isDone();
}

struct HttpClientTest : ::testing::Test {
  // The client is one object for the whole process, so requests left by an earlier test are
  // cancelled first. no_proxy keeps a proxy set in the environment from taking the requests meant
  // for the local server.
  void SetUp() override {
    ::setenv("no_proxy", "127.0.0.1,localhost", 1);
    HttpClient::get().cancelAll();
  }
  // Runs before the server member is destroyed, so no transfer outlives the server it talks to.
  void TearDown() override { HttpClient::get().cancelAll(); }
  test::HttpsServer server;
  net::HttpOptions trusted() const {
    net::HttpOptions o;
    // Gives the client the test server's own CA file to check its certificate against.
    o.caFile = server.caFile();
    return o;
  }
  std::string url(const std::string& path = "/vantorel.json") const { return "https://" + server.host() + path; }
};

TEST_F(HttpClientTest, AnswersArriveInALaterPoll) {
  test::TempDir dir;
  std::ofstream(dir.file("doc.json")) << R"({"ads": true})";
  server.answer(200, "hello");
  auto remote = HttpClient::get().Get(url(), trusted());
  auto local = HttpClient::get().GetFile(dir.file("doc.json"));
  auto missing = HttpClient::get().GetFile(dir.file("none.json"));
  // Even the missing file does not fail inside GetFile: its result, too, waits for a poll.
  EXPECT_FALSE(remote->isDone());
  EXPECT_FALSE(local->isDone());
  EXPECT_FALSE(missing->isDone());
  // One poll is enough for both files; the remote answer has to cross a connection, so settle
  // waits for it further down.
  HttpClient::get().poll();
  EXPECT_TRUE(local->succeeded());
  EXPECT_EQ(local->text(), R"({"ads": true})");
  EXPECT_TRUE(missing->isDone());
  EXPECT_FALSE(missing->succeeded());
  EXPECT_EQ(missing->error(), "Cannot read " + dir.file("none.json"));
  ASSERT_TRUE(settle(remote));
  EXPECT_TRUE(remote->succeeded()) << remote->error();
  EXPECT_EQ(remote->status(), 200);
  EXPECT_EQ(remote->text(), "hello");
  EXPECT_EQ(remote->error(), "");
}

bool curlLoaded() {
  // RTLD_NOLOAD yields a handle only when the library is already loaded, so asking does not load
  // it. The handle adds a reference, which dlclose gives back.
  void* h = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_NOLOAD);
  if (h) dlclose(h);
  return h != nullptr;
}

TEST_F(HttpClientTest, TheHttpLibraryIsLoadedWithTheFirstTransferOnly) {
  const bool before = curlLoaded();  // another test of this process may have loaded it
  test::TempDir dir;
  std::ofstream(dir.file("doc.json")) << "{}";
  auto local = HttpClient::get().GetFile(dir.file("doc.json"));
  ASSERT_TRUE(settle(local));
  EXPECT_TRUE(local->succeeded());
  // If the library was there from the start, its presence says nothing about GetFile.
  if (!before) {
    EXPECT_FALSE(curlLoaded()) << "a local document needs no HTTP library";
  }
  server.answer(200, "hello");
  auto remote = HttpClient::get().Get(url(), trusted());
  ASSERT_TRUE(settle(remote));
  EXPECT_TRUE(remote->succeeded()) << remote->error();
  EXPECT_TRUE(curlLoaded());
}

// The program with the shipped configuration (read from its file) never loads it.
TEST(HttpLibrary, TheProgramFetchingNothingDoesNotLoadIt) {
  // Starts the real program as its own process, so libraries already loaded by this test process
  // do not count.
  test::TempDir dir;
  std::ofstream(dir.file("settings.json")) << "{}";
  const std::string loads = dir.file("loads.txt");
  // LD_DEBUG=files makes the dynamic loader trace the files it handles on standard error, which is
  // redirected to loads.txt.
  const std::string cmd = "LD_DEBUG=files ALSOFT_DRIVERS=null SDL_VIDEODRIVER=offscreen " + std::string(VT_BINARY) +
                          " knife --headless --frames 120 --settings " + dir.file("settings.json") + " --prefs " +
                          dir.file("p.sqlite") + " --log " + dir.file("log.txt") + " 2> " + loads;
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  std::ifstream in(loads);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  // SDL2 has to show up first: with an empty trace, the check for libcurl below would pass without
  // proving anything.
  ASSERT_NE(text.find("file=libSDL2"), std::string::npos) << "the loader's trace is read";
  EXPECT_EQ(text.find("file=libcurl"), std::string::npos);
}

TEST_F(HttpClientTest, OnlyHttpsIsSpokenEvenAfterARedirect) {
  struct Case {
    const char* name;
    std::string url;
    std::string redirectTo;
    bool ok;
  };
  server.answer(200, "hello");
  for (const Case& c : {Case{"plain http", "http://" + server.host() + "/vantorel.json", "", false},
                        Case{"file", "file:///etc/hostname", "", false},
                        Case{"redirect to http", url("/moved"), "http://" + server.host() + "/vantorel.json", false},
                        Case{"redirect to https", url("/moved"), url(), true}}) {
    server.redirect(c.redirectTo);
    auto r = HttpClient::get().Get(c.url, trusted());
    // A refused address must still finish, with an error and no text; only the redirect to https
    // ends in "hello".
    ASSERT_TRUE(settle(r)) << c.name;
    EXPECT_EQ(r->succeeded(), c.ok) << c.name << ": " << r->error();
    EXPECT_EQ(r->text(), c.ok ? "hello" : "") << c.name;
    EXPECT_EQ(r->error().empty(), c.ok) << c.name;
  }
}

TEST_F(HttpClientTest, ARequestNobodyHoldsIsDropped) {
  // A stalled server keeps the request unfinished, so it can leave pending() only by being
  // dropped.
  server.stall(true);
  std::weak_ptr<net::HttpRequest> weak;
  {
    auto r = HttpClient::get().Get(url(), trusted());
    // Observes the request without holding it. Once r is gone the next poll must drop it, and
    // expired() then shows that the client kept no owner of its own.
    weak = r;
    HttpClient::get().poll();
    EXPECT_EQ(HttpClient::get().pending(), 1u);
  }
  HttpClient::get().poll();
  EXPECT_EQ(HttpClient::get().pending(), 0u);
  EXPECT_TRUE(weak.expired());
}

}  // namespace
