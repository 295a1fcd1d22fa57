#pragma once
// What the speakers' stream to a PulseAudio server is made of, for pulse_speakers.cpp (the
// sound) and pulse_speakers_stream.cpp (the server and the stream's life).
#include <pulse/pulseaudio.h>

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace tipsnake::pulse_stream {

constexpr int kRate = 48000;
constexpr std::size_t kFrameBytes = sizeof(float);
// How far ahead of the server's reading the sound is written: longer than a busy machine keeps
// the output's thread from running, and costs nothing in latency (a new sound is written over it).
constexpr std::size_t kAheadFrames = kRate * 2 / 5;
// The server asks for more once this much of the queue has been played. PulseAudio gives the
// sink the queue's length less twice this as its latency: so the queue is deep and the sink's
// latency short (10 ms), and the output's thread wakes five times a second.
constexpr std::size_t kRequestFrames = kRate * 195 / 1000;
// A new sound goes into the queue this far after the point the sink has read to (the server's
// reports are a little old by the time they are used, and the sink reads in blocks). It is also
// how long the output's thread may be held between working out that place and its write reaching
// the server: a busy virtual machine holds even a real-time thread for several milliseconds now
// and then, and a sound written behind what the server has played loses its start. Held 7 ms,
// 5 ms of margin cut the start off; 10 ms keeps it, within the 25 ms from PlaySample to the
// speakers with the sink's latency.
constexpr std::int64_t kSeamMarginFrames = kRate * 10 / 1000;
// Written by the game's thread at once when a new sound starts, at least: as much as the server
// asks for.
constexpr std::size_t kFirstWriteFrames = kRate / 20;
constexpr int kBlockFrames = kRate / 100;
constexpr std::size_t kHistoryFrames = 1 << 15;  // more than the queue holds
constexpr std::uint32_t kDefaultCardRate = 12500;
// With neither a sound nor a key for this long the stream goes: then no thread of ours or the
// server's wakes for it, and the sink may sleep.
constexpr std::chrono::seconds kSleepAfterQuiet{5};
constexpr std::chrono::seconds kConnectLimit{5};

inline std::size_t Slot(std::int64_t frame) { return static_cast<std::size_t>(frame) % kHistoryFrames; }

// Ends an operation whose result is not awaited.
inline void Forget(pa_operation* operation) {
  if (operation) pa_operation_unref(operation);
}

// Holds the threaded main loop's lock for a scope.
class LoopLock {
 public:
  explicit LoopLock(pa_threaded_mainloop* loop) : loop_(loop) { pa_threaded_mainloop_lock(loop_); }
  ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
  LoopLock(const LoopLock&) = delete;
  LoopLock& operator=(const LoopLock&) = delete;

 private:
  pa_threaded_mainloop* loop_;
};


}  // namespace tipsnake::pulse_stream
