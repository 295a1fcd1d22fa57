// Keys pressed from outside the program, as a person at the keyboard would: xdotool through the
// X server's XTEST extension into the focused window. For the measuring programs.
#pragma once
#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/desktop_host.h"

extern char** environ;

namespace tipsnake::bench {

// Runs xdotool with `arguments` and waits for it to end; false if it could not run or failed.
inline bool RunXdotool(const std::vector<std::string>& arguments) {
  std::vector<std::string> words{"xdotool"};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  pid_t child = 0;
  if (posix_spawnp(&child, "xdotool", nullptr, nullptr, argv.data(), environ) != 0) return false;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Gives the keyboard focus to the game's window, so XTEST keys go to it; false when there is no
// X11 window or xdotool failed.
inline bool FocusGameWindow(const DesktopHost& host) {
  if (!host.Window()) return false;
  SDL_Window* window = SDL_GetWindowFromID(host.Window()->Id());
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  return RunXdotool({"windowfocus", "--sync", std::to_string(static_cast<unsigned long>(info.info.x11.window))});
}

// Presses keys (xdotool key names) one at a time on a thread of its own, each after a random
// pause of 0 to `spreadMs` milliseconds, so the presses fall at any moment of a frame.
class OutsideKeys {
 public:
  OutsideKeys(unsigned seed, int spreadMs) : random_(seed), pause_(0, spreadMs * 1000) {
    thread_ = std::thread([this] { Run(); });
  }
  ~OutsideKeys() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
  }
  OutsideKeys(const OutsideKeys&) = delete;
  OutsideKeys& operator=(const OutsideKeys&) = delete;

  // Asks for a press; ignored while the last one is still to come.
  void Press(std::string key) {
    {
      std::lock_guard lock(mutex_);
      if (next_ || busy_) return;
      next_ = std::move(key);
    }
    wake_.notify_all();
  }
  // True when no press is waiting or under way.
  bool Idle() {
    std::lock_guard lock(mutex_);
    return !next_ && !busy_;
  }
  int Failures() {
    std::lock_guard lock(mutex_);
    return failures_;
  }
  // When xdotool was last started, after the random pause: its press goes to the X server a few
  // milliseconds later.
  std::chrono::steady_clock::time_point LastStartedAt() {
    std::lock_guard lock(mutex_);
    return startedAt_;
  }

 private:
  void Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return stop_ || next_.has_value(); });
      if (stop_) return;
      const std::string key = *next_;
      next_.reset();
      busy_ = true;
      const auto pause = std::chrono::microseconds(pause_(random_));
      lock.unlock();
      std::this_thread::sleep_for(pause);
      lock.lock();
      startedAt_ = std::chrono::steady_clock::now();
      lock.unlock();
      const bool pressed = RunXdotool({"key", key});
      lock.lock();
      if (!pressed) ++failures_;
      busy_ = false;
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::string> next_;
  bool busy_ = false, stop_ = false;
  int failures_ = 0;
  std::chrono::steady_clock::time_point startedAt_;
  std::mt19937 random_;
  std::uniform_int_distribution<int> pause_;
  std::thread thread_;
};

}  // namespace tipsnake::bench
