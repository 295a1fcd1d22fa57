#pragma once
#include <cstdint>
#include <vector>

namespace tipsnake {

// A device behind I/O ports of the emulated PC (the VGA, the sound card, the DMA controller).
class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual bool Decodes(std::uint16_t port) const = 0;
  virtual void Out(std::uint16_t port, std::uint8_t value) = 0;
  virtual std::uint8_t In(std::uint16_t port) = 0;
};

struct PortAccess {
  enum class Kind : std::uint8_t { kOut, kIn };
  Kind kind;
  std::uint16_t port;
  std::uint8_t value;
  bool operator==(const PortAccess&) const = default;
};

// The PC's I/O address space. A port no device decodes reads as 0xFF, as a floating ISA bus does,
// and ignores writes. Every access can be recorded, so tests can read the traffic back.
class PortBus {
 public:
  void Attach(PortDevice& device) { devices_.push_back(&device); }
  void Detach(PortDevice& device);
  void Out(std::uint16_t port, std::uint8_t value);
  // A 16-bit OUT writes the low byte to the port and the high byte to the next port.
  void OutWord(std::uint16_t port, std::uint16_t value);
  std::uint8_t In(std::uint16_t port);

  void StartRecording(std::vector<std::uint16_t> ports = {}) {
    recording_ = true;
    recordedPorts_ = std::move(ports);
    log_.clear();
  }
  void StopRecording() { recording_ = false; }
  const std::vector<PortAccess>& Log() const { return log_; }

 private:
  void Record(PortAccess access);
  PortDevice* DeviceFor(std::uint16_t port) const;
  std::vector<PortDevice*> devices_;
  bool recording_ = false;
  std::vector<std::uint16_t> recordedPorts_;  // empty: all
  std::vector<PortAccess> log_;
};

}  // namespace tipsnake
