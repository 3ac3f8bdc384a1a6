/*
 * Processes sample buffers, mostly in place. Reverb runs sample by sample and carries its delay
 * lines from call to call, while the other functions take a whole clip. The level functions share
 * a pattern: measure, turn the decibel target into a gain, cap that gain by the peak and scale.
 */
#include "Dsp.h"

#include <algorithm>

namespace soundgen {

// Delay lengths scale with the rate: at 22050 Hz the first comb is 558 samples on the left and 569
// on the right. The rate must leave each buffer at least one sample, as the filters read before
// they check the index.
Reverb::Reverb(float rate, float roomSize, float damping) : feedback_(roomSize), damp_(damping) {
  // Classic Freeverb tunings at 44.1 kHz, the right side spread a little.
  static const int kComb[4] = {1116, 1277, 1422, 1557};
  static const int kAllPass[2] = {556, 341};
  const float k = rate / 44100.0f;
  for (int side = 0; side < 2; ++side) {
    for (int i = 0; i < 4; ++i) {
      combs_[side][i].buf.assign(static_cast<size_t>((kComb[i] + side * 23) * k), 0.0f);
    }
    for (int i = 0; i < 2; ++i) {
      allPasses_[side][i].buf.assign(static_cast<size_t>((kAllPass[i] + side * 23) * k), 0.0f);
    }
  }
}

// Returns what went in one buffer length ago and feeds a low-passed copy back, so repeats get
// duller as damp rises. Feedback must stay below 1 for the tail to die out.
float Reverb::RunComb(Comb& c, float x, float feedback, float damp) {
  const float y = c.buf[c.i];
  c.store = y * (1.0f - damp) + c.store * damp;
  c.buf[c.i] = x + c.store * feedback;
  if (++c.i == c.buf.size()) c.i = 0;
  return y;
}

float Reverb::RunAllPass(AllPass& a, float x) {
  const float b = a.buf[a.i];
  const float y = b - x;
  a.buf[a.i] = x + b * 0.5f;
  if (++a.i == a.buf.size()) a.i = 0;
  return y;
}

// The combs run in parallel and are summed, then pass through the all-passes in series. The output
// is the reverberation alone, without the dry input.
void Reverb::Process(float inL, float inR, float& outL, float& outR) {
  const float in[2] = {inL, inR};
  float out[2];
  for (int side = 0; side < 2; ++side) {
    const float x = in[side] * 0.15f;
    float acc = 0;
    for (auto& c : combs_[side]) acc += RunComb(c, x, feedback_, damp_);
    for (auto& a : allPasses_[side]) acc = RunAllPass(a, acc);
    out[side] = acc;
  }
  outL = out[0];
  outR = out[1];
}

float Peak(const Buffer& b) {
  float p = 0;
  for (float v : b) p = std::max(p, std::fabs(v));
  return p;
}

float Rms(const Buffer& b) {
  if (b.empty()) return 0;
  double acc = 0;
  for (float v : b) acc += static_cast<double>(v) * v;
  return static_cast<float>(std::sqrt(acc / static_cast<double>(b.size())));
}

void TrimSilence(Buffer& b, float rate, float threshold, float padSeconds) {
  size_t first = 0, last = b.size();
  while (first < b.size() && std::fabs(b[first]) < threshold) ++first;
  while (last > first && std::fabs(b[last - 1]) < threshold) --last;
  // Nothing reaches the threshold, so the clip becomes empty.
  if (first >= last) {
    b.clear();
    return;
  }
  const auto pad = static_cast<size_t>(padSeconds * rate);
  // Guards the unsigned subtraction when the padding is longer than the trimmed lead.
  first = first > pad ? first - pad : 0;
  last = std::min(b.size(), last + pad);
  b = Buffer(b.begin() + static_cast<std::ptrdiff_t>(first),
             b.begin() + static_cast<std::ptrdiff_t>(last));
}

// With n = 4 the factors are 0, 0.25, 0.5 and 0.75; FadeOut mirrors them and ends on exactly 0.
void FadeIn(Buffer& b, size_t n) {
  n = std::min(n, b.size());
  for (size_t i = 0; i < n; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(n);
}

void FadeOut(Buffer& b, size_t n) {
  n = std::min(n, b.size());
  const size_t start = b.size() - n;
  for (size_t i = 0; i < n; ++i)
    b[start + i] *= static_cast<float>(n - 1 - i) / static_cast<float>(n);
}

void RemoveDc(Buffer& b, float rate) {
  // A gentle high pass at 20 Hz.
  const float r = 1.0f - kTwoPi * 20.0f / rate;
  float x1 = 0, y1 = 0;
  for (float& v : b) {
    const float y = v - x1 + r * y1;
    x1 = v;
    y1 = y;
    v = y;
  }
}

namespace {
float GainFor(float rms, float peak, float rmsDb, float peakDb) {
  if (rms <= 0 || peak <= 0) return 1.0f;
  float g = DbToGain(rmsDb) / rms;
  const float maxG = DbToGain(peakDb) / peak;
  return std::min(g, maxG);
}
}  // namespace

void Normalise(Buffer& b, float rmsDb, float peakDb) {
  const float g = GainFor(Rms(b), Peak(b), rmsDb, peakDb);
  for (float& v : b) v *= g;
}

// One gain from the mean power of both sides keeps the stereo balance.
void NormaliseStereo(Stereo& s, float rmsDb, float peakDb) {
  const float rms = std::sqrt(0.5f * (Rms(s.l) * Rms(s.l) + Rms(s.r) * Rms(s.r)));
  const float g = GainFor(rms, std::max(Peak(s.l), Peak(s.r)), rmsDb, peakDb);
  for (float& v : s.l) v *= g;
  for (float& v : s.r) v *= g;
}

// With threshold -20 dB and ratio 4, a level of -12 dB is turned down by 8 * 0.75 = 6 dB, so 8 dB
// over becomes 2.
void Compress(Buffer& b, float rate, float thresholdDb, float ratio, float attackSeconds,
              float releaseSeconds) {
  const float att = std::exp(-1.0f / (attackSeconds * rate));
  const float rel = std::exp(-1.0f / (releaseSeconds * rate));
  float env = 0;  // mean square
  for (float& v : b) {
    const float x = v * v;
    env = x > env ? att * env + (1 - att) * x : rel * env + (1 - rel) * x;
    // The factor is 10, not 20, because env is already a square; the small constant keeps the
    // logarithm finite in silence.
    const float db = 10.0f * std::log10(env + 1e-12f);
    if (db > thresholdDb) v *= DbToGain((thresholdDb - db) * (1.0f - 1.0f / ratio));
  }
}

float ShortTermLoudnessDb(const Buffer& b, float rate) {
  const auto w = std::max<size_t>(1, static_cast<size_t>(rate * 0.1f));
  if (b.empty()) return -120.0f;
  double acc = 0, best = 0;
  for (size_t i = 0; i < b.size(); ++i) {
    acc += static_cast<double>(b[i]) * b[i];
    // Drops the sample leaving the window, so the running sum costs the same for any window
    // length.
    if (i >= w) acc -= static_cast<double>(b[i - w]) * b[i - w];
    best = std::max(best, acc);
  }
  const double ms = best / static_cast<double>(std::min(w, b.size()));
  return ms <= 1e-12 ? -120.0f : static_cast<float>(10.0 * std::log10(ms));
}

void NormaliseLoudness(Buffer& b, float rate, float loudDb, float peakDb) {
  const float peak = Peak(b);
  if (peak <= 0) return;
  float g = DbToGain(loudDb - ShortTermLoudnessDb(b, rate));
  g = std::min(g, DbToGain(peakDb) / peak);
  for (float& v : b) v *= g;
}

void MakeLoop(Buffer& b, size_t length, size_t fade) {
  if (length > b.size()) b.resize(length, 0.0f);
  // Only material beyond `length` can be blended in; a clip that had to be padded gets no
  // crossfade.
  fade = std::min({fade, length, b.size() - length});
  for (size_t i = 0; i < fade; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(fade);
    // The squares of the two gains add up to 1. At i = 0 the old tail dominates, so b[0] continues
    // from b[length - 1].
    const float in = std::sin(0.5f * kPi * t), out = std::cos(0.5f * kPi * t);
    b[i] = b[i] * in + b[length + i] * out;
  }
  b.resize(length);
}

// At ratio 2, three samples become six and output 3 reads position 1.5, halfway between inputs 1
// and 2. Past the last input its value is held.
Buffer Resample(const Buffer& in, double ratio) {
  if (in.empty() || ratio <= 0) return {};
  const auto n = static_cast<size_t>(static_cast<double>(in.size()) * ratio);
  Buffer out(n);
  for (size_t i = 0; i < n; ++i) {
    const double src = static_cast<double>(i) / ratio;
    const auto j = static_cast<size_t>(src);
    const float f = static_cast<float>(src - static_cast<double>(j));
    const float a = in[std::min(j, in.size() - 1)];
    const float c = in[std::min(j + 1, in.size() - 1)];
    out[i] = a + (c - a) * f;
  }
  return out;
}

}  // namespace soundgen
