#pragma once

namespace tipsnake {

// Joins the pieces the speakers play one after another without a step: an effect, the silence
// after it, the next effect cutting in, the speaker switched off or on. At a splice the
// difference between the last value played and the next piece's first value is carried over and
// fades out (a time constant of 1 ms), so the output holds where it was and glides to the new
// piece, as the card's DAC output settles when its input changes. Mono samples, full scale 1.
class SpliceSmoother {
 public:
  explicit SpliceSmoother(int rate);
  // The next sample given to Smooth starts a new piece.
  void Splice() { splicePending_ = true; }
  // The next sample starts a new piece that follows a sample of `level` (where an output rewrites
  // sound it has queued, the last value left in the queue, not the last one smoothed here).
  void SpliceAfter(float level) {
    last_ = level;
    splicePending_ = true;
  }
  // Smooths `count` samples in place.
  void Smooth(float* samples, int count);
  // True while a carried difference still fades (the output is not yet the pieces' own).
  bool Settling() const { return carry_ != 0.0f; }
  float Last() const { return last_; }

 private:
  float decay_;
  float last_ = 0.0f;
  float carry_ = 0.0f;
  bool splicePending_ = false;
};

}  // namespace tipsnake
