// The server and the stream's life: connecting, the stream made and let go, and what the
// server's thread calls back.
#include <algorithm>
#include <thread>

#include "backends/sdl/audio/pulse_speakers.h"
#include "backends/sdl/audio/pulse_stream_shape.h"

namespace tipsnake {

using namespace pulse_stream;

std::unique_ptr<PulseSpeakers> PulseSpeakers::Open(std::string* whyNot) {
  std::unique_ptr<PulseSpeakers> speakers(new PulseSpeakers());
  if (!speakers->Connect(whyNot)) return nullptr;
  return speakers;
}

template <typename State>
bool PulseSpeakers::AwaitReady(State state, std::string* whyNot, const char* what) {
  // Polled rather than awaited on a signal, so a server that never answers ends the wait too.
  const auto limit = std::chrono::steady_clock::now() + kConnectLimit;
  for (;;) {
    const int answer = state();
    if (answer > 0) return true;
    if (answer < 0 || std::chrono::steady_clock::now() > limit) {
      if (whyNot) *whyNot = std::string(what) + ": " + pa_strerror(pa_context_errno(context_));
      return false;
    }
    pa_threaded_mainloop_unlock(loop_);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    pa_threaded_mainloop_lock(loop_);
  }
}

bool PulseSpeakers::Connect(std::string* whyNot) {
  feed_ = std::make_unique<SpeakerFeed>(kRate);
  history_.assign(kHistoryFrames, 0.0f);
  figures_.rate = kRate;
  if (!feed_->Ready()) return false;
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_APPLICATION_NAME, "Tipsnake 2.2");
  pa_proplist_sets(properties, PA_PROP_APPLICATION_ICON_NAME, "tipsnake");
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
  context_ = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(loop_), "Tipsnake 2.2", properties);
  if (!context_) {
    pa_proplist_free(properties);
    return false;
  }
  pa_context_set_state_callback(context_, &PulseSpeakers::OnContextChange, this);
  // Never starts a server of its own: without one the game plays through SDL's default device.
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0 || pa_threaded_mainloop_start(loop_) < 0) {
    if (whyNot) *whyNot = std::string("no PulseAudio server: ") + pa_strerror(pa_context_errno(context_));
    pa_proplist_free(properties);
    return false;
  }
  const LoopLock lock(loop_);
  if (!AwaitReady([this] {
        const pa_context_state_t s = pa_context_get_state(context_);
        return s == PA_CONTEXT_READY ? 1 : PA_CONTEXT_IS_GOOD(s) ? 0 : -1;
      }, whyNot, "no PulseAudio server")) {
    pa_proplist_free(properties);
    return false;
  }
  // The server's own name, for the player's bug report: PulseAudio's, or PipeWire's server for
  // PulseAudio clients ("PulseAudio (on PipeWire 0.3.65)"), which takes the writes over the queue
  // as PulseAudio does.
  bool answered = false;
  struct Asked {
    std::string* name;
    bool* answered;
  } asked{&serverName_, &answered};
  Forget(pa_context_get_server_info(context_, [](pa_context*, const pa_server_info* info, void* what) {
    auto* a = static_cast<Asked*>(what);
    if (info && info->server_name) *a->name = info->server_name;
    *a->answered = true;
  }, &asked));
  if (!AwaitReady([&answered] { return answered ? 1 : 0; }, whyNot, "no answer from the PulseAudio server")) {
    pa_proplist_free(properties);
    return false;
  }
  pa_proplist_free(properties);
  lastSound_ = std::chrono::steady_clock::now();
  if (!WakeStream()) return false;
  if (!AwaitReady([this] {
        const pa_stream_state_t s = pa_stream_get_state(stream_);
        return s == PA_STREAM_READY ? 1 : PA_STREAM_IS_GOOD(s) ? 0 : -1;
      }, whyNot, "no PulseAudio stream")) {
    return false;
  }
  return true;
}

PulseSpeakers::~PulseSpeakers() {
  if (loop_) {
    {
      const LoopLock lock(loop_);
      Sleep();
      if (context_) {
        pa_context_set_state_callback(context_, nullptr, nullptr);
        pa_context_disconnect(context_);
        pa_context_unref(context_);
      }
    }
    pa_threaded_mainloop_stop(loop_);
    pa_threaded_mainloop_free(loop_);
  }
}

bool PulseSpeakers::WakeStream() {
  Sleep();  // one that was to go and has not gone yet
  const pa_sample_spec sampleFormat{PA_SAMPLE_FLOAT32NE, kRate, 1};
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "game");
  pa_proplist_sets(properties, PA_PROP_MEDIA_ICON_NAME, "tipsnake");
  stream_ = pa_stream_new_with_proplist(context_, "Tipsnake 2.2", &sampleFormat, nullptr, properties);
  pa_proplist_free(properties);
  if (!stream_) {
    lost_.store(true);
    return false;
  }
  pa_stream_set_write_callback(stream_, &PulseSpeakers::OnWritable, this);
  pa_stream_set_underflow_callback(stream_, &PulseSpeakers::OnUnderflow, this);
  pa_stream_set_state_callback(stream_, &PulseSpeakers::OnStateChange, this);
  pa_buffer_attr attributes{};
  attributes.maxlength = static_cast<std::uint32_t>(-1);
  attributes.tlength = static_cast<std::uint32_t>(kAheadFrames * kFrameBytes);
  attributes.prebuf = 0;  // an empty queue plays silence and goes on: a new sound never waits to fill it
  attributes.minreq = static_cast<std::uint32_t>(kRequestFrames * kFrameBytes);
  attributes.fragsize = static_cast<std::uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE);
  if (pa_stream_connect_playback(stream_, nullptr, &attributes, flags, nullptr, nullptr) < 0) {
    lost_.store(true);
    return false;
  }
  // A new stream's frames are numbered from 0 on both sides; it starts with silence, so what
  // comes first goes where the server reads.
  written_ = 0;
  serverAhead_ = 0;
  indexKnown_ = false;
  onReadFrame_ = 0;
  onReadTime_ = std::chrono::steady_clock::now();
  figures_.sinkLatencyMilliseconds.reset();  // the new stream's server has not told it yet
  awake_ = true;
  return true;
}

void PulseSpeakers::Sleep() {
  awake_ = false;
  seamWanted_ = false;
  if (!stream_) return;
  pa_stream_set_write_callback(stream_, nullptr, nullptr);
  pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
  pa_stream_set_state_callback(stream_, nullptr, nullptr);
  pa_stream_disconnect(stream_);
  pa_stream_unref(stream_);
  stream_ = nullptr;
}

void PulseSpeakers::OnWritable(pa_stream* stream, size_t /*bytes*/, void* self) {
  auto* speakers = static_cast<PulseSpeakers*>(self);
  speakers->feed_->AskRealTimeOnce();  // the loop's thread feeds the stream
  if (stream != speakers->stream_) return;
  if (speakers->seamWanted_) {
    speakers->Seam();  // the new sound first, then the queue from it on
    return;
  }
  const bool sounding = speakers->feed_->Playing() || speakers->tailToWrite_;
  if (sounding) speakers->lastSound_ = std::chrono::steady_clock::now();
  if (!sounding && std::chrono::steady_clock::now() - speakers->lastSound_ > kLetGoAfterQuiet) {
    // Quiet for a while: the stream goes (outside its own callback), and nothing of ours or the
    // server's wakes for it until the next sound or key.
    speakers->awake_ = false;
    pa_mainloop_api_once(pa_threaded_mainloop_get_api(speakers->loop_), [](pa_mainloop_api*, void* them) {
      auto* sleeping = static_cast<PulseSpeakers*>(them);
      if (!sleeping->awake_) sleeping->Sleep();
    }, speakers);
    return;
  }
  // All the server asks for so far, not only this request's share: what it asked for before is
  // still owed, and it asks for no more until that has come.
  speakers->WriteAhead(pa_stream_writable_size(stream) / kFrameBytes);
}

void PulseSpeakers::OnUnderflow(pa_stream* /*stream*/, void* self) {
  auto* speakers = static_cast<PulseSpeakers*>(self);
  if (speakers->awake_) ++speakers->figures_.gaps;  // the queue ran dry while awake
}

void PulseSpeakers::OnStateChange(pa_stream* stream, void* self) {
  auto* speakers = static_cast<PulseSpeakers*>(self);
  const pa_stream_state_t state = pa_stream_get_state(stream);
  if (!PA_STREAM_IS_GOOD(state)) speakers->lost_.store(true);
  // A stream woken for a sound: the sound starts now, from its beginning.
  if (state == PA_STREAM_READY && stream == speakers->stream_) speakers->Seam();
}

void PulseSpeakers::OnContextChange(pa_context* context, void* self) {
  if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context))) static_cast<PulseSpeakers*>(self)->lost_.store(true);
}

}  // namespace tipsnake
