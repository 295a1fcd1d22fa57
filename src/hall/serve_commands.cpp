#include <httplib.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <thread>
#include <vector>

#include "dos/dos_names.h"
#include "hall/commands.h"
#include "hall/hall_api.h"
#include "hall/replay_child.h"
#include "hall/session_check.h"
#include "hall/store.h"
#include "hall/verifier.h"

namespace tipsnake::hall {

namespace {

// The threads that answer HTTP: enough for every keep-alive connection of a busy reader.
constexpr std::size_t kHttpThreads = 96;

// A hall replays with the whole released data set or not at all.
bool DataSetComplete(const ServeOptions& options) {
  for (const auto& file : ReleasedData(options.data).files) {
    if (file.checksum) continue;
    std::cerr << "tipsnake-hall: the data set in " << options.data.string() << " lacks " << file.name
              << " (--data names the folder of the released data files)\n";
    return false;
  }
  return true;
}

bool IsPostgres(const std::string& url) { return url.rfind("postgresql://", 0) == 0 || url.rfind("postgres://", 0) == 0; }

// A PostgreSQL that does not answer yet (starting, or restarting) is waited for this long: a
// server or worker started beside it comes up once it does.
constexpr auto kWaitForDatabase = std::chrono::seconds(60);

std::unique_ptr<Store> Open(const ServeOptions& options) {
  if (!DataSetComplete(options)) return nullptr;
  const std::string url = options.database.empty() ? "sqlite:" + DefaultDatabase().string() : options.database;
  const auto giveUpAt = std::chrono::steady_clock::now() + kWaitForDatabase;
  for (bool said = false;; said = true) {
    std::string error;
    auto store = OpenStore(url, &error);
    if (store && store->Prepare(&error)) return store;
    if (!IsPostgres(url) || std::chrono::steady_clock::now() >= giveUpAt) {
      std::cerr << "tipsnake-hall: cannot open the database: " << error << "\n";
      return nullptr;
    }
    if (!said) std::cerr << "tipsnake-hall: the database does not answer yet; trying again for a minute (" << error << ")\n";
    std::this_thread::sleep_for(std::chrono::seconds(1));
  }
}

// SIGINT and SIGTERM end the process cleanly: every thread blocks them, and one waits for them.
class EndSignals {
 public:
  explicit EndSignals(std::function<void()> onEnd) {
    sigemptyset(&set_);
    sigaddset(&set_, SIGINT);
    sigaddset(&set_, SIGTERM);
    sigaddset(&set_, SIGUSR1);  // only for ending the waiter itself
    pthread_sigmask(SIG_BLOCK, &set_, nullptr);
    waiter_ = std::thread([this, onEnd] {
      int signal = 0;
      sigwait(&set_, &signal);
      ended_ = true;
      if (signal != SIGUSR1) onEnd();
    });
  }
  ~EndSignals() {
    if (!ended_) pthread_kill(waiter_.native_handle(), SIGUSR1);
    waiter_.join();
  }

 private:
  sigset_t set_;
  std::atomic<bool> ended_ = false;
  std::thread waiter_;
};

std::vector<std::thread> StartWorkers(Store& store, const ServeOptions& options, int count, const std::atomic<bool>& stop) {
  std::vector<std::thread> threads;
  const auto released = std::make_shared<const ReleasedData>(options.data);
  for (int i = 0; i < count; ++i) {
    VerifierOptions v{options.data, released, options.replayer, WorkerName(i), options.leaseSeconds, 0.1};
    threads.emplace_back([&store, v, &stop] { Verifier(store, v).Run(stop); });
  }
  return threads;
}

}  // namespace

std::filesystem::path DefaultDatabase() {
  const char* data = std::getenv("XDG_DATA_HOME");
  const char* home = std::getenv("HOME");
  std::filesystem::path folder = data && *data == '/' ? std::filesystem::path(data)
                                 : home && *home     ? std::filesystem::path(home) / ".local/share"
                                                     : std::filesystem::path(".");
  return folder / "tipsnake" / "hall.sqlite";
}

std::filesystem::path OwnProgram() {
  std::error_code ec;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::filesystem::path("tipsnake-hall") : self;
}

std::filesystem::path DefaultDataFolder() {
  const auto beside = OwnProgram().parent_path().parent_path() / "game";
  std::error_code ec;
  if (std::filesystem::exists(DosPathOf(beside, "zuvuri.gfx"), ec)) return beside;
  return ".";
}

int Serve(const ServeOptions& options) {
  // A hundred threads each with a heap of its own would keep a hundred heaps' worth of freed
  // blocks: a few heaps, and large blocks given back to the system at once, keep the server small.
  mallopt(M_ARENA_MAX, 4);
  mallopt(M_MMAP_THRESHOLD, 128 * 1024);
  const auto colon = options.listen.rfind(':');
  const std::string host = colon == std::string::npos ? options.listen : options.listen.substr(0, colon);
  const int port = colon == std::string::npos ? 8023 : std::atoi(options.listen.c_str() + colon + 1);
  if (host.empty() || port < 0 || port > 65535) {
    std::cerr << "tipsnake-hall: --listen takes HOST:PORT, not " << options.listen << "\n";
    return kExitUsage;
  }
  auto store = Open(options);
  if (!store) return 1;
  httplib::Server server;
  server.new_task_queue = [] { return new httplib::ThreadPool(kHttpThreads); };
  server.set_payload_max_length(kMaxSubmissionBytes + 1);  // the API says what is too large
  server.set_read_timeout(10, 0);  // a client that sends too slowly is cut off
  server.set_write_timeout(10, 0);
  server.set_keep_alive_max_count(1000);
  server.set_keep_alive_timeout(5);
  server.set_tcp_nodelay(true);  // a response's head and body go out at once, not behind a delayed ACK
  // Not the library's SO_REUSEPORT: a second hall started on a port in use would silently share
  // its connections, each answering from its own database.
  server.set_socket_options([](socket_t sock) {
    const int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  const ReleasedData released(options.data);
  ApiOptions api{&released, options.page.has_value(), options.perMinute, options.pending, nullptr};
  HallApi hall(*store, api);
  hall.Install(server);
  server.set_file_extension_and_mimetype_mapping("wasm", "application/wasm");
  server.set_file_extension_and_mimetype_mapping("js", "text/javascript");
  if (options.page && !server.set_mount_point("/page", options.page->string())) {
    std::cerr << "tipsnake-hall: --page " << options.page->string() << " is not a folder\n";
    return kExitUsage;
  }
  const int bound = port == 0 ? server.bind_to_any_port(host) : (server.bind_to_port(host, port) ? port : -1);
  if (bound < 0) {
    std::cerr << "tipsnake-hall: cannot listen on " << options.listen << "\n";
    return 1;
  }
  std::atomic<bool> stop = false;
  const EndSignals signals([&] {
    stop = true;
    server.stop();
  });
  const int workers = options.workers >= 0 ? options.workers : IsPostgres(options.database) ? 0 : 1;
  auto threads = StartWorkers(*store, options, workers, stop);
  std::cout << "tipsnake-hall: listening on http://" << host << ":" << bound << "/" << std::endl;
  server.listen_after_bind();
  stop = true;
  for (auto& t : threads) t.join();
  return 0;
}

int Verify(const ServeOptions& options) {
  auto store = Open(options);
  if (!store) return 1;
  std::atomic<bool> stop = false;
  const EndSignals signals([&] { stop = true; });
  auto threads = StartWorkers(*store, options, std::max(1, options.workers), stop);
  std::cout << "tipsnake-hall: verifying with " << threads.size() << " workers" << std::endl;
  for (auto& t : threads) t.join();
  return 0;
}

}  // namespace tipsnake::hall
