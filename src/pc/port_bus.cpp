/*
 * Routes each access to the first attached device that decodes the port, so attach order settles
 * overlaps, and logs it while recording, even if no device answers.
 */
#include "pc/port_bus.h"

#include <algorithm>

namespace tipsnake {

void PortBus::Detach(PortDevice& device) {
  devices_.erase(std::remove(devices_.begin(), devices_.end(), &device), devices_.end());
}

PortDevice* PortBus::DeviceFor(std::uint16_t port) const {
  for (PortDevice* device : devices_) {
    if (device->Decodes(port)) return device;
  }
  return nullptr;
}

void PortBus::Record(PortAccess access) {
  if (!recording_) return;
  if (!recordedPorts_.empty() &&
      std::find(recordedPorts_.begin(), recordedPorts_.end(), access.port) == recordedPorts_.end()) {
    return;
  }
  log_.push_back(access);
}

void PortBus::Out(std::uint16_t port, std::uint8_t value) {
  Record({PortAccess::Kind::kOut, port, value});
  if (PortDevice* device = DeviceFor(port)) device->Out(port, value);
}

void PortBus::OutWord(std::uint16_t port, std::uint16_t value) {
  // The low byte must go first: on the VGA sequencer, 0x0F02 selects register 2, then writes 0x0F
  // to it as the map mask.
  Out(port, static_cast<std::uint8_t>(value & 0xFF));
  Out(static_cast<std::uint16_t>(port + 1), static_cast<std::uint8_t>(value >> 8));
}

std::uint8_t PortBus::In(std::uint16_t port) {
  PortDevice* device = DeviceFor(port);
  const std::uint8_t value = device ? device->In(port) : 0xFF;
  // Recorded only after the device has answered, because the entry holds the value read.
  Record({PortAccess::Kind::kIn, port, value});
  return value;
}

}  // namespace tipsnake
