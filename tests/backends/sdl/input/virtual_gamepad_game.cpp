// virtual-gamepad-game SESSION-FILE: the game as tipsnake --record SESSION-FILE --sound-card 0
// plays it with the console in its window, with a virtual game controller (SDL's virtual
// joystick) that standard input drives, one command a line:
//
//   attach               plugs the controller in, until the window has opened it
//   detach               takes it away
//   tap BUTTON           up down left right a b start back: pressed until the window has typed
//                        its key, then let go
//   push DIRECTION       the left stick to its end towards up, down, left or right until its key
//                        is typed, then back to the middle
//
// Each command answers a line on standard output: "ok", or "no key" when none came within 20 s
// ("not opened" for an attach the window did not take up).
// The session file is written at the end, as --record writes it.
#include <SDL2/SDL.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <iostream>
#include <map>
#include <mutex>
#include <string>
#include <thread>

#include "backends/sdl/desktop_host.h"
#include "dos/machine.h"
#include "session/recording_host.h"
#include "session/session_folders.h"
#include "shell/run_tipsnake.h"

namespace {

// The keys the window has typed, counted on the game's thread.
struct KeysTyped {
  std::mutex mutex;
  std::condition_variable changed;
  std::uint64_t count = 0;
};

class VirtualPad {
 public:
  explicit VirtualPad(KeysTyped& keys) : keys_(keys) {}

  // True once the window has opened the controller (its state before that is no press).
  bool Attach() {
    SDL_VirtualJoystickDesc desc;
    SDL_zero(desc);
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;  // SDL gives it a game controller's mapping
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.name = "Virtual pad";
    index_ = SDL_JoystickAttachVirtualEx(&desc);
    joystick_ = index_ >= 0 ? SDL_JoystickOpen(index_) : nullptr;
    if (!joystick_) return false;
    const SDL_JoystickID id = SDL_JoystickInstanceID(joystick_);
    for (int i = 0; i < 2000; ++i) {
      if (SDL_GameControllerFromInstanceID(id)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  void Detach() {
    if (!joystick_) return;
    SDL_JoystickClose(joystick_);
    SDL_JoystickDetachVirtual(index_);
    joystick_ = nullptr;
  }
  bool Tap(SDL_GameControllerButton button) {
    return UntilTyped([&](bool down) { SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0); });
  }
  bool Push(SDL_GameControllerAxis axis, Sint16 end) {
    return UntilTyped([&](bool down) { SDL_JoystickSetVirtualAxis(joystick_, axis, down ? end : 0); });
  }

 private:
  template <typename Set>
  bool UntilTyped(Set set) {
    if (!joystick_) return false;
    std::unique_lock lock(keys_.mutex);
    const std::uint64_t before = keys_.count;
    set(true);
    const bool typed = keys_.changed.wait_for(lock, std::chrono::seconds(20), [&] { return keys_.count > before; });
    set(false);
    return typed;
  }
  KeysTyped& keys_;
  int index_ = -1;
  SDL_Joystick* joystick_ = nullptr;
};

void Drive(VirtualPad& pad) {
  const std::map<std::string, SDL_GameControllerButton> buttons = {
      {"up", SDL_CONTROLLER_BUTTON_DPAD_UP},     {"down", SDL_CONTROLLER_BUTTON_DPAD_DOWN},
      {"left", SDL_CONTROLLER_BUTTON_DPAD_LEFT}, {"right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT},
      {"a", SDL_CONTROLLER_BUTTON_A},            {"b", SDL_CONTROLLER_BUTTON_B},
      {"start", SDL_CONTROLLER_BUTTON_START},    {"back", SDL_CONTROLLER_BUTTON_BACK}};
  const std::map<std::string, std::pair<SDL_GameControllerAxis, Sint16>> pushes = {
      {"up", {SDL_CONTROLLER_AXIS_LEFTY, -32768}}, {"down", {SDL_CONTROLLER_AXIS_LEFTY, 32767}},
      {"left", {SDL_CONTROLLER_AXIS_LEFTX, -32768}}, {"right", {SDL_CONTROLLER_AXIS_LEFTX, 32767}}};
  std::string command, name;
  while (std::cin >> command) {
    bool done = true;
    if (command == "attach") {
      std::cout << (pad.Attach() ? "ok" : "not opened") << std::endl;
      continue;
    } else if (command == "detach") {
      pad.Detach();
    } else if (command == "tap" && std::cin >> name && buttons.count(name)) {
      done = pad.Tap(buttons.at(name));
    } else if (command == "push" && std::cin >> name && pushes.count(name)) {
      done = pad.Push(pushes.at(name).first, pushes.at(name).second);
    } else {
      std::cout << "unknown command " << command << std::endl;
      continue;
    }
    std::cout << (done ? "ok" : "no key") << std::endl;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: virtual-gamepad-game SESSION-FILE" << std::endl;
    return 64;
  }
  // The virtual joystick needs SDL's joystick support before the window opens it too.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
    std::cerr << "virtual-gamepad-game: " << SDL_GetError() << std::endl;
    return 69;
  }
  namespace session = tipsnake::session;
  const std::filesystem::path folder = std::filesystem::current_path();
  session::Session recorded = session::Begin(folder, {});
  KeysTyped keys;
  VirtualPad pad(keys);
  int exitCode = 70;
  {
    tipsnake::DesktopHost::Options options;
    options.console = tipsnake::ConsolePlace::kWindow;
    options.firstTypedLine = "0";
    tipsnake::DesktopHost host(options);
    host.SetObservers({[&](std::chrono::steady_clock::time_point, tipsnake::Keystroke) {
                         std::lock_guard lock(keys.mutex);
                         ++keys.count;
                         keys.changed.notify_all();
                       },
                       {}});
    std::thread driver([&] { Drive(pad); });
    driver.detach();  // it reads standard input until the test closes it
    session::RecordingHost recorder(host, recorded);
    tipsnake::Machine machine(recorder, folder);
    exitCode = tipsnake::RunTipsnake(machine, {});
    recorder.Finish(exitCode, folder);
    host.HoldTextScreen();
    host.Shutdown();
  }
  std::string error;
  if (!session::WriteFile(argv[1], recorded, &error)) {
    std::cerr << "virtual-gamepad-game: " << error << std::endl;
    return 70;
  }
  // The driver may still wait on standard input: the process ends without waiting for it.
  std::cout << std::flush;
  std::_Exit(exitCode);
}
