#pragma once
// One emulated PC for the whole fuzzing process, made as good as new before each input.
//
// Building a Pc allocates and clears its megabyte of memory. Under AddressSanitizer a block that
// large is a fresh mapping every time, and its page faults took about nine tenths of the time of
// the targets that load a data file. Here the process keeps one Pc and, per input, puts each of
// its parts back into the state the Pc's constructor leaves it in, so every input still starts
// on a machine nothing ran on before (a finding reproduces from its input alone).
#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/host.h"
#include "platform/pc.h"

namespace tipsnake::fuzzing {

// The host the process's Pc talks to: it passes every call on to the current input's host.
class ForwardingHost final : public Host {
 public:
  Host* current = nullptr;

  void Attach(Pc&) override {}  // the input's host is attached by FreshPc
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
  void GameOver(double promille) override { current->GameOver(promille); }
};

// A Pc as Pc(host, folder) builds it, served by `host`, for one input. The Pc is the process's
// own; the next call takes it back, so nothing may keep it past the input.
inline Pc& FreshPc(Host& host, const std::filesystem::path& folder) {
  // Each part of the Pc (see its members) is put back below; a part added to the Pc must be too.
  static ForwardingHost forwarding;
  forwarding.current = &host;
  static Pc pc(forwarding, folder);
  const auto memory = pc.memory().Range(0, kPhysicalMemorySize);
  std::fill(memory.begin(), memory.end(), std::uint8_t{0});
  pc.vga() = Vga([] { return pc.host().Now(); });
  pc.keyboard() = KeyboardBuffer{};
  pc.console() = TextConsole{};
  pc.heap() = Heap{};
  pc.files() = DosFiles(folder);
  pc.random() = RandomGenerator{};
  // The DMA controller and the sound card hold references to the Pc's other parts, so they are
  // built again in place (each one as the Pc builds it).
  std::destroy_at(&pc.soundBlaster());
  std::destroy_at(&pc.dma());
  std::construct_at(&pc.dma(), pc.memory());
  std::construct_at(&pc.soundBlaster(), pc.dma(), [] { return pc.host().Audio(); });
  pc.ports() = PortBus{};
  pc.ports().Attach(pc.vga());
  pc.ports().Attach(pc.dma());
  pc.ports().Attach(pc.soundBlaster());
  pc.TakePendingScanCode();
  host.Attach(pc);
  pc.console().SetSink(host.Console());
  return pc;
}

}  // namespace tipsnake::fuzzing
