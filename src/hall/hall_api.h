#pragma once
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace tipsnake::hall {

class Store;

struct ReleasedData;

struct ApiOptions {
  const ReleasedData* data = nullptr;  // for checking versions and data files
  bool watch = false;          // the game's page is served under /page/
  double perMinute = 30;       // submissions a minute from one address
  int pending = 10;            // of one address's submissions waiting for their verdict
  std::function<void()> queued;  // called when a job was queued (wakes the server's own workers)
};

// The hall's HTTP API and its page on `server` (see docs/hall.md).
class HallApi {
 public:
  HallApi(Store& store, ApiOptions options);
  ~HallApi();
  void Install(httplib::Server& server);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace tipsnake::hall
