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
// The queue written ahead of the server's reading (400 ms): longer than a busy machine keeps the
// output's thread from running. It costs no latency, as a new sound is written over it.
constexpr std::size_t kAheadFrames = kRate * 2 / 5;
// The server asks for more once this much has played. PulseAudio gives the sink the queue less
// twice this as its latency (10 ms), and the output's thread wakes five times a second.
constexpr std::size_t kRequestFrames = kRate * 195 / 1000;
// A new sound goes this far after the point the sink has read to: the margin for the server's
// reports being a little old, the sink reading in blocks, and the thread held before its write.
constexpr std::int64_t kSeamMarginFrames = kRate * 10 / 1000;
// A new sound's first write holds at least this much (more when the server asks for more).
constexpr std::size_t kFirstWriteFrames = kRate / 20;
// What is rendered and written at a time.
constexpr int kBlockFrames = kRate / 100;
// The last frames written, for the sample a new sound follows: more than the queue holds.
constexpr std::size_t kHistoryFrames = 1 << 15;
// How long Open waits for the server's answers.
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
