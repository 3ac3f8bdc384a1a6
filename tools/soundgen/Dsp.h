#pragma once
// Small synthesis kit of the sound generator: oscillators, envelopes, noise, filters, a reverb,
// and the clean-up every clip gets (trim, fades, normalising). Everything works on float mono
// buffers at a given sample rate; stereo is kept as two buffers.

#include <cmath>
#include <cstdint>
#include <vector>

namespace soundgen {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 6.28318530717959f;

using Buffer = std::vector<float>;

struct Stereo {
  Buffer l, r;
  explicit Stereo(size_t n = 0) : l(n, 0.0f), r(n, 0.0f) {}
  size_t size() const { return l.size(); }
};

// Deterministic noise and choices (xorshift64*), so a recipe always gives the same clip.
class Rng {
 public:
  explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {
    if (s_ == 0) s_ = 1;
  }
  uint64_t Next() {
    s_ ^= s_ >> 12;
    s_ ^= s_ << 25;
    s_ ^= s_ >> 27;
    return s_ * 2685821657736338717ull;
  }
  // Uniform in [-1, 1).
  float Bipolar() { return static_cast<float>(Next() >> 40) / 8388608.0f - 1.0f; }
  // Uniform in [0, 1).
  float Unit() { return static_cast<float>(Next() >> 40) / 16777216.0f; }
  // Uniform integer in [lo, hi).
  int Range(int lo, int hi) {
    return hi <= lo ? lo : lo + static_cast<int>(Next() % static_cast<uint64_t>(hi - lo));
  }

 private:
  uint64_t s_;
};

inline float MidiToHz(float note) { return 440.0f * std::exp2((note - 69.0f) / 12.0f); }
inline float DbToGain(float db) { return std::pow(10.0f, db / 20.0f); }

// Band-limited-enough oscillators: phase in cycles [0, 1), dt = frequency / rate.
inline float PolyBlep(float t, float dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0f;
  }
  if (t > 1.0f - dt) {
    t = (t - 1.0f) / dt;
    return t * t + t + t + 1.0f;
  }
  return 0.0f;
}
inline float Saw(float phase, float dt) { return 2.0f * phase - 1.0f - PolyBlep(phase, dt); }
inline float Square(float phase, float dt, float width = 0.5f) {
  float v = phase < width ? 1.0f : -1.0f;
  v += PolyBlep(phase, dt);
  float p2 = phase + 1.0f - width;
  p2 -= std::floor(p2);
  v -= PolyBlep(p2, dt);
  return v;
}
inline float Triangle(float phase) { return 4.0f * std::fabs(phase - 0.5f) - 1.0f; }
inline float Sine(float phase) { return std::sin(kTwoPi * phase); }
inline float Wrap(float phase) { return phase - std::floor(phase); }

// Attack-decay-sustain-release, in seconds; value at time t of a note held for `hold` seconds.
struct Adsr {
  float a = 0.005f, d = 0.1f, s = 0.7f, r = 0.1f;
  float At(float t, float hold) const {
    float v;
    const float tt = t < hold ? t : hold;
    if (tt < a) {
      v = tt / a;
    } else if (tt < a + d) {
      v = 1.0f - (1.0f - s) * (tt - a) / d;
    } else {
      v = s;
    }
    if (t >= hold) {
      const float k = (t - hold) / r;
      v *= k >= 1.0f ? 0.0f : 1.0f - k;
    }
    return v;
  }
  float Length(float hold) const { return hold + r; }
};

// Exponential decay from 1 with time constant `tau` seconds.
inline float Decay(float t, float tau) { return std::exp(-t / tau); }

// State-variable filter, trapezoidal form: stable at any cutoff and resonance.
class Svf {
 public:
  void Set(float cutoffHz, float q, float rate) {
    const float fc = std::fmin(std::fmax(cutoffHz, 20.0f), rate * 0.45f);
    const float g = std::tan(kPi * fc / rate);
    k_ = 1.0f / (q < 0.5f ? 0.5f : q);
    a1_ = 1.0f / (1.0f + g * (g + k_));
    a2_ = g * a1_;
    a3_ = g * a2_;
  }
  void Process(float x) {
    const float v3 = x - ic2_;
    const float v1 = a1_ * ic1_ + a2_ * v3;
    const float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2.0f * v1 - ic1_;
    ic2_ = 2.0f * v2 - ic2_;
    low_ = v2;
    band_ = v1;
    high_ = x - k_ * v1 - v2;
  }
  float Low(float x) {
    Process(x);
    return low_;
  }
  float High(float x) {
    Process(x);
    return high_;
  }
  float Band(float x) {
    Process(x);
    return band_;
  }

 private:
  float k_ = 1, a1_ = 1, a2_ = 0, a3_ = 0, ic1_ = 0, ic2_ = 0, low_ = 0, band_ = 0, high_ = 0;
};

// One-pole low pass (coefficient from a cutoff).
class OnePole {
 public:
  void Set(float cutoffHz, float rate) { a_ = 1.0f - std::exp(-kTwoPi * cutoffHz / rate); }
  float Low(float x) {
    y_ += a_ * (x - y_);
    return y_;
  }
  float High(float x) { return x - Low(x); }

 private:
  float a_ = 1.0f, y_ = 0;
};

// A small Schroeder/Moorer reverb: four damped combs and two all-passes per side.
class Reverb {
 public:
  Reverb(float rate, float roomSize, float damping);
  void Process(float inL, float inR, float& outL, float& outR);

 private:
  struct Comb {
    std::vector<float> buf;
    size_t i = 0;
    float store = 0;
  };
  struct AllPass {
    std::vector<float> buf;
    size_t i = 0;
  };
  static float RunComb(Comb& c, float x, float feedback, float damp);
  static float RunAllPass(AllPass& a, float x);
  Comb combs_[2][4];
  AllPass allPasses_[2][2];
  float feedback_, damp_;
};

// ---- Clean-up
float Peak(const Buffer& b);
float Rms(const Buffer& b);
// Drops leading and trailing samples quieter than `threshold`, keeping `padSeconds` around.
void TrimSilence(Buffer& b, float rate, float threshold, float padSeconds);
void FadeIn(Buffer& b, size_t n);
void FadeOut(Buffer& b, size_t n);
void RemoveDc(Buffer& b, float rate);
// Scales so the RMS is `rmsDb` dBFS, then lowers it further if the peak would pass `peakDb`.
void Normalise(Buffer& b, float rmsDb, float peakDb);
void NormaliseStereo(Stereo& s, float rmsDb, float peakDb);
// Evens out a clip's level: above `thresholdDb` (of an RMS follower) the level rises only
// 1/ratio as fast. Syllables of a voice then come out alike and the whole line carries.
void Compress(Buffer& b, float rate, float thresholdDb, float ratio, float attackSeconds,
              float releaseSeconds);
// Loudness of a clip as a listener hears it: the RMS of its loudest 100 ms window, in dBFS.
float ShortTermLoudnessDb(const Buffer& b, float rate);
// Scales so the loudest 100 ms window sits at `loudDb`, lowered if the peak would pass `peakDb`.
void NormaliseLoudness(Buffer& b, float rate, float loudDb, float peakDb);
// Makes [0, length) loop seamlessly: the material after `length` is crossfaded (equal power)
// into the first `fade` samples, so the last sample runs on into the first.
void MakeLoop(Buffer& b, size_t length, size_t fade);
// Linear-interpolated resampling by a ratio (out rate / in rate).
Buffer Resample(const Buffer& in, double ratio);

}  // namespace soundgen
