#pragma once
// One emulated machine for the whole fuzzing process, made as good as new before each input.
//
// Building a Machine allocates and clears its megabyte of memory. Under AddressSanitizer a block that
// large is a fresh mapping every time, and its page faults took about nine tenths of the time of
// the targets that load a data file. Here the process keeps one Machine and, per input, puts each of
// its parts back into the state the Machine's constructor leaves it in, so every input still starts
// on a machine nothing ran on before (a finding reproduces from its input alone).
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "backends/host.h"
#include "dos/machine.h"

namespace tipsnake::fuzzing {

// The host the process's Machine talks to: it passes every call on to the current input's host.
class ForwardingHost final : public Host {
 public:
  Host* current = nullptr;

  void Attach(Machine&) override {}  // the input's host is attached by FreshMachine
  ConsoleSink* Console() override { return current->Console(); }
  Ticks Now() override { return current->Now(); }
  void WaitUntil(Ticks deadline) override { current->WaitUntil(deadline); }
  void WaitForKeystroke() override { current->WaitForKeystroke(); }
  void PollInput() override { current->PollInput(); }
  std::optional<std::string> ReadTypedLine() override { return current->ReadTypedLine(); }
  void VideoModeSet(std::uint8_t mode) override { current->VideoModeSet(mode); }
  void RetraceBegan() override { current->RetraceBegan(); }
  TimeOfDay LocalTime() override { return current->LocalTime(); }
  AudioOutput* Audio() override { return current->Audio(); }
  void GameOver(double promille, bool hard) override { current->GameOver(promille, hard); }
};

// A Machine as Machine(host, folder) builds it, served by `host`, for one input. The Machine is
// the process's own; the next call takes it back, so nothing may keep it past the input.
inline Machine& FreshMachine(Host& host, const std::filesystem::path& folder) {
  // Each part of the Machine and of its Pc (see their members) is put back below; a part added to
  // either must be too.
  static ForwardingHost forwarding;
  forwarding.current = &host;
  static Machine machine(forwarding, folder);
  const auto memory = machine.memory().Range(0, kPhysicalMemorySize);
  std::fill(memory.begin(), memory.end(), std::uint8_t{0});
  machine.vga() = Vga([] { return machine.host().Now(); });
  machine.keyboard() = KeyboardBuffer{};
  machine.console() = TextConsole{};
  machine.heap() = Heap{};
  machine.files() = DosFiles(folder);
  machine.random() = RandomGenerator{};
  // The DMA controller and the sound card hold references to the Pc's other parts, so they are
  // built again in place (each one as the Pc builds it).
  std::destroy_at(&machine.soundBlaster());
  std::destroy_at(&machine.dma());
  std::construct_at(&machine.dma(), machine.memory());
  std::construct_at(&machine.soundBlaster(), machine.dma(), [] { return machine.host().Audio(); });
  machine.ports() = PortBus{};
  machine.ports().Attach(machine.vga());
  machine.ports().Attach(machine.dma());
  machine.ports().Attach(machine.soundBlaster());
  machine.TakePendingScanCode();
  host.Attach(machine);
  machine.console().SetSink(host.Console());
  return machine;
}

}  // namespace tipsnake::fuzzing
