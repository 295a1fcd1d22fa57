#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "backends/headless/headless_script.h"
#include "backends/png/indexed_png.h"
#include "backends/host.h"
#include "dos/text_console.h"

namespace tipsnake {

// Thrown when a headless run has nothing left to do: the script has no input left while the
// program waits for some, or the script's end time has come. It is not caught by the game.
struct ScriptEnded {
  std::string waitingFor;  // "a key", "a typed line", or "the end of the script"
  Ticks at = 0;
};

// Thrown when a snapshot or console step cannot write its file: the run stops there, so a test
// that reads the output folder never looks at files that are not there. Not caught by the game.
struct OutputFailed {
  std::string what;
};

// One transfer the sound card played on the headless machine.
struct PlayedTransfer {
  Ticks startedAt = 0;
  std::uint32_t rate = 0;
  std::vector<std::uint8_t> samples;  // the bytes the card took by DMA
  // What came out of the speaker, one byte per sample played so far: the sample, or 128
  // (silence) while the speaker was off. Shorter than `samples` while it plays or once cut off.
  std::vector<std::uint8_t> heard;
  bool cutOff = false;  // a newer transfer or a reset stopped it before its end
  bool Finished() const { return heard.size() == samples.size(); }
};

// The headless machine's speaker: it keeps every transfer with what of it was heard, played
// along the virtual clock.
class HeadlessAudio : public AudioOutput {
 public:
  static constexpr std::uint8_t kSilence = 128;
  explicit HeadlessAudio(std::function<Ticks()> clock) : clock_(std::move(clock)) {}

  void StartTransfer(std::vector<std::uint8_t> samples, std::uint32_t rate) override;
  void StopTransfer() override;
  void SetSpeaker(bool on) override;

  // The latest transfers, oldest first, played up to the current virtual time: at least the
  // last kKeptTransfers of them (older ones are let go, so a long run keeps bounded memory).
  const std::vector<PlayedTransfer>& Transfers();
  static constexpr std::size_t kKeptTransfers = 64;
  // Every transfer started so far, the ones let go included.
  std::uint64_t TransfersStarted() const { return started_; }
  bool SpeakerIsOn() const { return speakerOn_; }

 private:
  // Plays the current transfer on from where it was up to now.
  void CatchUp();
  std::function<Ticks()> clock_;
  std::vector<PlayedTransfer> transfers_;
  std::uint64_t started_ = 0;
  bool playing_ = false;  // the last transfer has not ended yet
  bool speakerOn_ = false;
};

// The test machine: a virtual clock that only DelayMs and WaitRetrace move (nothing sleeps),
// keys and typed lines from a script at virtual times, and everything the program shows kept
// for inspection.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(HeadlessScript script = {}, TimeOfDay timeOfDay = {12, 0, 0, 0});

  void Attach(Machine& machine) override;
  ConsoleSink* Console() override { return nullptr; }
  Ticks Now() override { return now_; }
  void WaitUntil(Ticks deadline) override;
  void WaitForKeystroke() override;
  void PollInput() override;
  std::optional<std::string> ReadTypedLine() override;
  void VideoModeSet(std::uint8_t mode) override;
  void RetraceBegan() override;
  TimeOfDay LocalTime() override { return timeOfDay_; }
  AudioOutput* Audio() override { return audioAvailable_ ? &audio_ : nullptr; }

  // The sound played. Without an audio output (SetAudioAvailable(false), before the program
  // first talks to the card) the card answers all the same and plays unheard.
  HeadlessAudio& SoundRecording() { return audio_; }
  void SetAudioAvailable(bool available) { audioAvailable_ = available; }

  // The screen as the DAC shows it now and the palette at 8 bits: in mode 0x13 its 64000
  // pixels; in text mode the 720 by 400 picture of the text screen, as the window shows it.
  IndexedImage ScreenAsShown() const;

  // What the run did, for tests.
  std::uint64_t Retraces() const { return retraces_; }
  const std::vector<std::uint8_t>& ModesSet() const { return modesSet_; }
  // The text console as it was when the program last switched to the 320 by 200 mode (the
  // start-up dialogue, before the farewell text replaces it).
  const std::optional<TextConsole>& ConsoleBeforeGraphics() const { return consoleBeforeGraphics_; }
  // The virtual time the program spent waiting (delays and retrace waits), in ticks.
  Ticks TicksWaited() const { return ticksWaited_; }

  // When set: once the script has no step left, a run that goes on for this long after its last
  // step (the menu ticking, say, with nobody at the keys) ends as one waiting for a key.
  std::optional<Ticks> idleLimit;

  // Called at each retrace, right after it began; tests hook in to look at the screen and DAC.
  std::function<void(Ticks)> onRetrace;
  // Where snapshot and console steps write their files (relative names are relative to it); it
  // is made when missing. A file that cannot be written throws OutputFailed.
  std::filesystem::path outputFolder = ".";
  // Files written by snapshot and console steps.
  std::vector<std::filesystem::path> written;

 private:
  void RunStepsUpTo(Ticks t);
  void WriteSnapshot(const std::string& file);
  void WriteConsoleDump(const std::string& file);
  std::filesystem::path OutputPath(const std::string& file);

  HeadlessScript script_;
  std::size_t next_ = 0;  // next script step not yet run
  std::vector<std::string> typedLines_;  // lines typed and not yet read
  bool inputEnded_ = false;
  TimeOfDay timeOfDay_;
  Machine* machine_ = nullptr;
  Ticks now_ = 0;
  Ticks ticksWaited_ = 0;
  std::uint64_t retraces_ = 0;
  std::vector<std::uint8_t> modesSet_;
  std::optional<TextConsole> consoleBeforeGraphics_;
  HeadlessAudio audio_{[this] { return now_; }};
  bool audioAvailable_ = true;
};

}  // namespace tipsnake
