/*
 * Opens controllers through SDL and passes their events to a GamepadKeys kept for each one, found
 * by its instance number. Open starts SDL's controller subsystem, Handle then adds and removes
 * pads as their events come and returns the key changes, and the destructor closes what is left.
 * Events of pads that are not in the map give no changes.
 */
#include "backends/sdl/input/sdl_gamepads.h"

#include <SDL2/SDL.h>

namespace tipsnake {

namespace {

PadButton PadButtonOf(std::uint8_t button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return PadButton::kDpadUp;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return PadButton::kDpadDown;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return PadButton::kDpadLeft;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return PadButton::kDpadRight;
    case SDL_CONTROLLER_BUTTON_A: return PadButton::kA;
    case SDL_CONTROLLER_BUTTON_B: return PadButton::kB;
    case SDL_CONTROLLER_BUTTON_START: return PadButton::kStart;
    case SDL_CONTROLLER_BUTTON_BACK: return PadButton::kBack;
    default: return PadButton::kOther;
  }
}

PadAxis PadAxisOf(std::uint8_t axis) {
  switch (axis) {
    case SDL_CONTROLLER_AXIS_LEFTX: return PadAxis::kLeftX;
    case SDL_CONTROLLER_AXIS_LEFTY: return PadAxis::kLeftY;
    default: return PadAxis::kOther;
  }
}

}  // namespace

std::unique_ptr<SdlGamepads> SdlGamepads::Open() {
  // Without the subsystem there is no object, so the destructor's quit always matches a successful
  // start.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return nullptr;
  // The controllers attached now come as "added" events too, with the ones attached later.
  return std::unique_ptr<SdlGamepads>(new SdlGamepads);
}

SdlGamepads::~SdlGamepads() {
  // Closed before the subsystem that owns them is shut down.
  for (auto& [id, pad] : pads_) SDL_GameControllerClose(pad.controller);
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

std::vector<PadKeyChange> SdlGamepads::Handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: {  // `which` is the device's index
      SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
      if (!controller) break;
      // Later events name the pad by this instance number, not by the device index, so the map is
      // keyed by it.
      const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
      if (pads_.count(id)) {
        SDL_GameControllerClose(controller);  // opened already: this only took another reference
      } else {
        pads_[id].controller = controller;
      }
      break;
    }
    case SDL_CONTROLLERDEVICEREMOVED: {  // `which` is the instance number
      auto pad = pads_.find(event.cdevice.which);
      if (pad == pads_.end()) break;
      // Taken before the erase, which destroys the key state; without these releases a key held at
      // unplugging would go on repeating.
      std::vector<PadKeyChange> released = pad->second.keys.ReleaseAll();
      SDL_GameControllerClose(pad->second.controller);
      pads_.erase(pad);
      return released;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      auto pad = pads_.find(event.cbutton.which);
      if (pad == pads_.end()) break;
      // Buttons without a counterpart arrive as kOther, for which Button returns no change.
      return pad->second.keys.Button(PadButtonOf(event.cbutton.button), event.type == SDL_CONTROLLERBUTTONDOWN);
    }
    case SDL_CONTROLLERAXISMOTION: {
      auto pad = pads_.find(event.caxis.which);
      if (pad == pads_.end()) break;
      return pad->second.keys.Axis(PadAxisOf(event.caxis.axis), event.caxis.value);
    }
    default: break;
  }
  return {};
}

}  // namespace tipsnake
