// The desktop machine's window events: SDL's queue read (at most once a millisecond), the keys
// and typed text into the keyboard buffer and the typematic, and the window's own keys (Alt+Enter,
// F11, F12), its closing, resizing and uncovering.
#include <SDL2/SDL.h>

#include "backends/sdl/desktop_host.h"
#include "backends/sdl/audio/desktop_speakers.h"
#include "backends/sdl/input/sdl_gamepads.h"
#include "backends/sdl/input/sdl_key_translation.h"
#include "dos/machine.h"
#include "dos/run_time_error.h"

namespace tipsnake {

namespace {

// Each reading of SDL's queue is a round of system calls on the display's connection: the
// program's looks at the keys read it at most once a millisecond.
constexpr Ticks kQueueReadGap = kTicksPerMillisecond;

}  // namespace

void DesktopHost::PushKey(Keystroke key) {
  machine_->keyboard().Push(key);  // a full buffer drops the key, as the BIOS does (with a beep)
  if (audio_) audio_->KeepReady();  // an effect may follow the player's key: the speakers stay awake
}

void DesktopHost::PushWindowKey(Keystroke key) {
  PushKey(key);
  writesAnswered_ = windowConsole_.Written();
  if (observers_.keyQueued) observers_.keyQueued(std::chrono::steady_clock::now(), key);
}

void DesktopHost::ReadWindowEventsIfDue() {
  if (queueReadValid_ && Now() < queueReadAt_ + kQueueReadGap) {
    for (const Keystroke& key : typematic_.TakeDueRepeats(Now())) PushKey(key);
    return;
  }
  PumpWindowEvents();
}

void DesktopHost::PumpWindowEvents() {
  queueReadAt_ = Now();
  queueReadValid_ = true;
  SDL_Event event;
  while (window_ && SDL_PollEvent(&event) == 1) HandleEvent(event);
  for (const Keystroke& key : typematic_.TakeDueRepeats(Now())) PushKey(key);
  if (settingsKeeper_.Pending()) KeepWindowSettings(false);
  NoteScreenshotResults();
}

void DesktopHost::HandleEvent(const SDL_Event& event) {
  switch (event.type) {
    case SDL_QUIT:
      windowClosed_ = true;
      throw ProgramEnd{0};  // the window was closed: the program ends at once
    case SDL_WINDOWEVENT:
      switch (event.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
          windowClosed_ = true;
          throw ProgramEnd{0};
        case SDL_WINDOWEVENT_MOVED:
          NoteWindowMovedOrResized(event.window.event, event.window.data1, event.window.data2);
          break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
          NoteWindowMovedOrResized(event.window.event, event.window.data1, event.window.data2);
          [[fallthrough]];
        case SDL_WINDOWEVENT_EXPOSED:
        case SDL_WINDOWEVENT_RESTORED:
          window_->SizeChanged();
          ShowFrame();
          break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
          typematic_ = Typematic{};  // the release of a held key would go elsewhere
          break;
        default: break;
      }
      break;
    case SDL_KEYDOWN: {
      const SDL_Keysym& key = event.key.keysym;
      if (event.key.repeat) {
        textOfPressTaken_ = true;  // SDL's own repeat, and its text: the keyboard's typematic repeats instead
        break;
      }
      if (IsFullScreenToggle(key.scancode, key.mod)) {
        SwitchFullScreen();
        textOfPressTaken_ = true;
        break;
      }
      if (IsScaleModeKey(key.scancode)) {
        SwitchScaleMode();
        textOfPressTaken_ = true;
        break;
      }
      if (key.scancode == SDL_SCANCODE_F12) {  // a screenshot; no key for the game
        AskForScreenshot();
        textOfPressTaken_ = true;
        break;
      }
      // Every key pressed, Shift too, becomes the one the typematic repeats.
      typematic_.Press(static_cast<int>(key.scancode), Now());
      if (IsModifierKey(key.scancode)) break;
      scanCodeOfPress_ = PcScanCodeOf(key.scancode);
      textOfPressTaken_ = false;
      if (auto keystroke = KeystrokeOfKeyPress(key.scancode, key.sym, key.mod)) {
        PushWindowKey(*keystroke);
        typematic_.Bind(*keystroke);
        textOfPressTaken_ = true;
      }
      break;
    }
    case SDL_KEYUP: typematic_.Release(static_cast<int>(event.key.keysym.scancode)); break;
    case SDL_TEXTINPUT:
      if (textOfPressTaken_) break;
      for (std::uint8_t c : PcCharactersOfText(event.text.text)) {
        const Keystroke keystroke{c, scanCodeOfPress_ != 0 ? scanCodeOfPress_ : ScanCodeOfCharacter(c)};
        PushWindowKey(keystroke);
        typematic_.Bind(keystroke);
      }
      break;
    default:
      if (gamepads_) PressPadKeys(gamepads_->Handle(event));
      break;
  }
}

}  // namespace tipsnake