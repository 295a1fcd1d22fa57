#include "backends/sdl/audio/pulse_speakers.h"

#include <algorithm>

#include "backends/sdl/audio/pulse_stream_shape.h"

namespace tipsnake {

using namespace pulse_stream;

void PulseSpeakers::StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) {
  if (samples.empty() || rate == 0) {
    StopTransfer();
    return;
  }
  const LoopLock lock(loop_);
  ++figures_.transfersStarted;
  SDL_AudioStream* resampler = nullptr;
  if (rate != feed_->CardRate()) {
    resampler = feed_->NewResampler(rate);
    if (!resampler) return;  // the sound stays as it was
  }
  // The old transfer comes back in `samples`, freed after the lock.
  if (SDL_AudioStream* old = feed_->Start(&samples, resampler, rate)) SDL_FreeAudioStream(old);
  SeamSoon();
}

void PulseSpeakers::StopTransfer() {
  const LoopLock lock(loop_);
  if (!feed_->Playing()) return;
  feed_->Stop();
  SeamSoon();
}

void PulseSpeakers::SetSpeaker(bool on) {
  const LoopLock lock(loop_);
  if (on == speakerOn_) return;
  speakerOn_ = on;
  if (awake_) SeamSoon();  // the transfer plays on, heard or not, from here
}

void PulseSpeakers::KeepReady() {
  const LoopLock lock(loop_);
  lastSound_ = std::chrono::steady_clock::now();
  // A new stream, silent, so a sink that went to sleep wakes before the effect that may follow
  // the key.
  if (!awake_ && !lost_.load()) WakeStream();
}

bool PulseSpeakers::Lost() const { return lost_.load(); }

std::string PulseSpeakers::Description() const {
  return "straight to the sound server \"" + serverName_ + "\" (the PulseAudio protocol)";
}

std::int64_t PulseSpeakers::ReadingFrame() const {
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  if (!timing || timing->read_index_corrupt) return -1;
  double frame = static_cast<double>(timing->read_index) / kFrameBytes;
  if (timing->playing) frame += static_cast<double>(pa_timeval_age(&timing->timestamp)) * kRate / 1e6;
  return static_cast<std::int64_t>(frame);
}

void PulseSpeakers::SeamSoon() {
  if (!awake_) {
    Seam();  // a new stream; the sound starts in it once the server has it ready
    return;
  }
  lastSound_ = std::chrono::steady_clock::now();
  if (seamWanted_) return;  // one on its way takes this sound too
  seamWanted_ = true;
  seamAskedAt_ = lastSound_;
  pa_mainloop_api_once(pa_threaded_mainloop_get_api(loop_), [](pa_mainloop_api*, void* self) {
    auto* speakers = static_cast<PulseSpeakers*>(self);
    if (speakers->seamWanted_) speakers->Seam();
  }, this);
}

void PulseSpeakers::Seam() {
  seamWanted_ = false;
  lastSound_ = std::chrono::steady_clock::now();
  if (!awake_) {
    // Asleep after a quiet spell: a new stream is made, and the sound starts in it once the
    // server has it ready (OnStateChange), from its beginning.
    if (!lost_.load()) WakeStream();
    return;
  }
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) return;  // it starts once ready
  // The server's frame numbers run ahead of ours once a sound has been written at its reading
  // point; its timing reports give the difference again.
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  if (timing && !timing->write_index_corrupt) {
    serverAhead_ = static_cast<std::int64_t>(timing->write_index / kFrameBytes) - written_;
    indexKnown_ = true;
  }
  if (timing) figures_.sinkLatencyMilliseconds = static_cast<double>(timing->sink_usec) / 1000.0;
  const std::int64_t reading = indexKnown_ ? ReadingFrame() : -1;
  const std::int64_t next = reading - serverAhead_ + kSeamMarginFrames;  // in our numbering
  float before = 0.0f;
  if (!indexKnown_) {
    // A moment after a write went where the server reads next (a new stream's first, or a
    // sound's), before the server has told where that was: this one goes where it reads next
    // too, and follows what the sink reads next, as far into that write as the time since it.
    onRead_ = true;
    seamAt_ = -1;
    if (written_ > 0) {
      const double since = std::chrono::duration<double>(std::chrono::steady_clock::now() - onReadTime_).count();
      const std::int64_t at = std::clamp<std::int64_t>(onReadFrame_ + static_cast<std::int64_t>(since * kRate),
                                                       onReadFrame_ + 1, written_);
      before = history_[Slot(at - 1)];
    }
    figures_.lastStartAheadMilliseconds = 0.0;
  } else {
    // Over the queue, just after what the sink has taken of it.
    std::int64_t at = reading >= 0 ? next : written_;
    at = std::clamp(at, written_ - static_cast<std::int64_t>(kHistoryFrames) + 1, written_);
    before = history_[Slot(at - 1)];
    seamAt_ = at;
    const double ahead = static_cast<double>(at - (next - kSeamMarginFrames)) * 1000.0 / kRate;
    figures_.lastStartAheadMilliseconds = ahead;
    figures_.longestStartAheadMilliseconds = std::max(figures_.longestStartAheadMilliseconds, ahead);
  }
  ++figures_.seams;
  if (seamAskedAt_ != std::chrono::steady_clock::time_point{}) {
    const double waited = std::chrono::duration<double, std::milli>(lastSound_ - seamAskedAt_).count();
    figures_.longestSeamWaitMilliseconds = std::max(figures_.longestSeamWaitMilliseconds, waited);
    seamAskedAt_ = {};
  }
  feed_->SpliceAfter(before);
  WriteAhead(std::max(kFirstWriteFrames, pa_stream_writable_size(stream_) / kFrameBytes));
  onRead_ = false;
  seamAt_ = -1;
}

void PulseSpeakers::WriteAhead(std::size_t frames) {
  float block[kBlockFrames];
  while (frames > 0 && !lost_.load()) {
    const int wanted = static_cast<int>(std::min<std::size_t>(frames, kBlockFrames));
    const int got = Render(block, wanted);
    if (got == 0) break;
    const std::int64_t at = seamAt_ >= 0 ? seamAt_ : written_;
    std::int64_t offset = 0;
    pa_seek_mode_t seek = PA_SEEK_RELATIVE;
    if (onRead_) {
      seek = PA_SEEK_RELATIVE_ON_READ;
      indexKnown_ = false;  // until the server's next timing report
      onReadFrame_ = at;
      onReadTime_ = std::chrono::steady_clock::now();
    } else if (seamAt_ >= 0) {
      seek = PA_SEEK_ABSOLUTE;
      offset = (at + serverAhead_) * static_cast<std::int64_t>(kFrameBytes);
    }
    if (pa_stream_write(stream_, block, static_cast<std::size_t>(got) * kFrameBytes, nullptr, offset, seek) < 0) {
      lost_.store(true);
      return;
    }
    for (int i = 0; i < got; ++i) history_[Slot(at + i)] = block[i];
    written_ = at + got;
    seamAt_ = -1;
    onRead_ = false;
    ++figures_.writes;
    frames -= static_cast<std::size_t>(got);
  }
}

int PulseSpeakers::Render(float* out, int frames) {
  // No splice here: Seam places a new sound's, after the queued sample it follows.
  feed_->Render(out, frames, speakerOn_, false);
  if (!feed_->Playing()) tailToWrite_ = feed_->Settling();
  return frames;
}

PulseSpeakers::Figures PulseSpeakers::Measure() const {
  const LoopLock lock(loop_);
  Figures f = figures_;
  f.asleep = !awake_;
  if (const pa_timing_info* timing = stream_ ? pa_stream_get_timing_info(stream_) : nullptr) {
    f.sinkLatencyMilliseconds = static_cast<double>(timing->sink_usec) / 1000.0;
  }
  return f;
}

}  // namespace tipsnake
