#pragma once
#include <SDL.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/sdl/audio/splice_smoother.h"

namespace tipsnake {

// The card's rate until a transfer names its own.
constexpr std::uint32_t kDefaultCardRate = 12500;
// With neither a sound nor a key for this long an output lets its device or stream go, so a game
// standing in its menu costs no more with sound than without.
constexpr std::chrono::seconds kLetGoAfterQuiet{5};

// What every desktop output plays: a transfer's bytes as the card's DAC makes them (128 is
// silence, full scale 1), resampled from the card's rate to the output's by an SDL_AudioStream,
// each piece joined to the one before without a step (SpliceSmoother). Used by the thread that
// feeds the output, or under the lock that output holds for it.
class SpeakerFeed {
 public:
  // At the output's rate, resampling from kDefaultCardRate; not Ready() when SDL made no resampler.
  explicit SpeakerFeed(int outputRate);
  ~SpeakerFeed();
  SpeakerFeed(const SpeakerFeed&) = delete;
  SpeakerFeed& operator=(const SpeakerFeed&) = delete;

  bool Ready() const { return resampler_ != nullptr; }
  // A resampler from `cardRate` to the output's rate, for Start; null when SDL makes none.
  SDL_AudioStream* NewResampler(std::uint32_t cardRate) const;
  // The card rate the resampler in use takes.
  std::uint32_t CardRate() const { return cardRate_; }

  // Plays `*samples` from its start; the transfer it cuts off comes back in `*samples`. Given a
  // `resampler` (from NewResampler, for another `cardRate`) the feed takes it and returns the one
  // it had, for the caller to free; without, the one in use goes on, cleared, and null comes back.
  SDL_AudioStream* Start(std::vector<std::uint8_t>* samples, SDL_AudioStream* resampler, std::uint32_t cardRate);
  // Stops the transfer where it is. With `letGo` the transfer comes back in it (for a thread that
  // may free memory); without, it is only cleared.
  void Stop(std::vector<std::uint8_t>* letGo = nullptr);
  bool Playing() const { return playing_; }

  // The next `frames` frames into `out`: the transfer as far as it goes, then silence; silence
  // throughout with the speaker off (the transfer runs on unheard). With `splice` a new piece
  // starts here (a transfer taken over, the speaker switched); the transfer's end is one too.
  void Render(float* out, int frames, bool speakerOn, bool splice);
  // The next frame rendered starts a new piece after a sample of `level` (SpliceSmoother::SpliceAfter).
  void SpliceAfter(float level) { smoother_.SpliceAfter(level); }
  // True while a join still settles: the output is not silent yet after the sound.
  bool Settling() const { return smoother_.Settling(); }

  // Gives the feeding thread round-robin real-time scheduling where the process may set it itself
  // (below a sound server's own), so busy processes beside the game do not starve the speakers
  // into gaps: on the first call, and on the first after NewFeedingThread.
  void AskRealTimeOnce();
  // The output feeds from another thread from now on (a device opened again has its own).
  void NewFeedingThread() { realTimeAsked_ = false; }

 private:
  // Puts the next of the transfer's bytes into the resampler as levels, and the resampler's tail
  // after the last one; false when none are left (or the resampler refused them).
  bool FeedResampler();

  const int outputRate_;
  SpliceSmoother smoother_;
  SDL_AudioStream* resampler_ = nullptr;
  std::uint32_t cardRate_ = kDefaultCardRate;
  std::vector<std::uint8_t> samples_;
  std::size_t fed_ = 0;  // samples put into the resampler so far
  bool playing_ = false;
  bool realTimeAsked_ = false;
};

}  // namespace tipsnake
