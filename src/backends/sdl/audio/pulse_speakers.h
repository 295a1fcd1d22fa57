#pragma once
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "backends/sdl/audio/desktop_speakers.h"
#include "backends/sdl/audio/speaker_feed.h"

namespace tipsnake {

// The sound card's output straight to the session's PulseAudio server (libpulse), without SDL's
// audio layer, so the stream can be deep and quick at once: the feed is written far ahead into
// the server's queue, so a busy machine makes no gap, and a new sound is written over the queue
// just after the point the server has read to, so it is heard at once. Everything runs under the
// lock of PulseAudio's threaded main loop (docs/sound-output-notes.md).
class PulseSpeakers : public DesktopSpeakers {
 public:
  // Connects to the session's server (never starting one); null when none answers.
  static std::unique_ptr<PulseSpeakers> Open(std::string* whyNot = nullptr);
  ~PulseSpeakers() override;
  PulseSpeakers(const PulseSpeakers&) = delete;
  PulseSpeakers& operator=(const PulseSpeakers&) = delete;

  void StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) override;
  void StopTransfer() override;
  void SetSpeaker(bool on) override;
  void KeepReady() override;
  bool Lost() const override;
  std::string Description() const override;

  // Figures for measuring the output.
  struct Figures {
    int rate = 0;
    std::uint64_t transfersStarted = 0;
    std::uint64_t writes = 0;
    std::uint64_t seams = 0;  // new sounds placed (over the queue, or first in a new stream)
    // The longest from a transfer handed over to its sound placed by the loop's thread.
    double longestSeamWaitMilliseconds = 0;
    // Times the server's queue ran dry while a sound was still being written: a gap.
    std::uint64_t gaps = 0;
    // How far after the point the sink has read to the last and the longest new sound over the
    // queue was written; with the sink's latency (as the server last told it), PlaySample to
    // the speakers. The latency is unknown until the server has answered the stream's first
    // timing request: a stream's first write goes before that answer comes.
    double lastStartAheadMilliseconds = 0;
    double longestStartAheadMilliseconds = 0;
    std::optional<double> sinkLatencyMilliseconds;
    bool asleep = false;  // no stream, after a quiet spell
  };
  Figures Measure() const;

 private:
  PulseSpeakers() = default;
  bool Connect(std::string* whyNot);
  // Waits (the loop's lock held) until `ready` says yes or no, for at most a few seconds.
  template <typename State>
  bool AwaitReady(State state, std::string* whyNot, const char* what);

  static void OnWritable(pa_stream* stream, size_t bytes, void* self);
  static void OnUnderflow(pa_stream* stream, void* self);
  static void OnStateChange(pa_stream* stream, void* self);
  static void OnContextChange(pa_context* context, void* self);

  // A new sound from here on, placed by the loop's thread as soon as it runs (the game's thread
  // asks for it under the lock).
  void SeamSoon();
  // A new sound from here on: where it goes into the queue, what it follows, its first block.
  void Seam();
  // The frame the server reads next, as far as its last timing report and the time since tell
  // (in its numbering); -1 when it has not told yet.
  std::int64_t ReadingFrame() const;
  // Renders and writes at most `frames` frames of what is to be heard.
  void WriteAhead(std::size_t frames);
  // The next `frames` frames of sound into `out` (silence after the sound: the queue stays full
  // while the stream is awake); returns `frames`.
  int Render(float* out, int frames);
  // A new stream (the game's start, or a sound or key after a quiet spell); false when the
  // server would not have one.
  bool WakeStream();
  // The stream goes: nothing wakes for it while the game is quiet.
  void Sleep();

  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  std::atomic<bool> lost_{false};
  std::string serverName_;  // as the server calls itself

  // Under the loop's lock.
  std::unique_ptr<SpeakerFeed> feed_;
  bool tailToWrite_ = false;  // a join still settles after the sound: the stream stays for it
  bool speakerOn_ = false;
  bool awake_ = false;  // there is a stream (being made or ready)
  bool seamWanted_ = false;  // a new sound waits for the loop's thread to place it
  std::chrono::steady_clock::time_point seamAskedAt_{};
  std::int64_t written_ = 0;      // frames written into the stream, in our numbering
  std::int64_t serverAhead_ = 0;  // the server's frame number of our frame 0
  bool indexKnown_ = false;       // serverAhead_ is up to date
  std::int64_t seamAt_ = -1;      // where the next write goes, when it starts a new sound over the queue
  bool onRead_ = false;           // the next write goes where the server reads next
  std::int64_t onReadFrame_ = 0;  // the last such write: our number of its first frame, and when
  std::chrono::steady_clock::time_point onReadTime_{};
  std::vector<float> history_;    // the last frames written, by their index modulo its size
  std::chrono::steady_clock::time_point lastSound_{};
  Figures figures_;
};

}  // namespace tipsnake
