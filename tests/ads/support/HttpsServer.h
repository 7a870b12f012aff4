#pragma once
// A real HTTPS server on 127.0.0.1 for the ad tests, with a certificate made
// for the test (trusted only through caFile()). It answers GET /vantorel.json
// with whatever the test set last, or holds the answer back (stall).
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace httplib {
class SSLServer;
}

namespace vt::test {

class HttpsServer {
 public:
  HttpsServer();
  ~HttpsServer();
  HttpsServer(const HttpsServer&) = delete;

  int port() const { return port_; }
  std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
  // A PEM file holding the server's certificate, for config_ca_file.
  const std::string& caFile() const { return caFile_; }

  // chunked: sent without a length, in pieces.
  void answer(int status, std::string body, bool chunked = false);
  // Where GET /moved redirects to.
  void redirect(std::string location);
  // While on, requests get no answer until the server is stopped.
  void stall(bool on);
  int requests() const;

 private:
  std::unique_ptr<httplib::SSLServer> server_;
  std::thread thread_;
  std::string dir_, caFile_;
  int port_ = 0;
  mutable std::mutex m_;
  std::condition_variable cv_;
  int status_ = 200;
  std::string body_;
  bool stall_ = false;
  bool chunked_ = false;
  std::string location_;
  bool stopping_ = false;
  int requests_ = 0;
};

// A local port on which nothing listens.
int closedPort();

// A scratch folder removed with the object.
struct TempDir {
  TempDir();
  ~TempDir();
  std::string path;
  std::string file(const std::string& name) const { return path + "/" + name; }
};

}  // namespace vt::test
