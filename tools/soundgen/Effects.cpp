/*
 * Synthesises short mono clips. MakeEffect looks a recipe up by name and runs it on an Fx seeded
 * from that name; the recipe layers tones, bells, noise and thumps by adding them into the Fx's
 * one growing buffer. Looping names then skip trimming and fading and get a lower loudness target,
 * while the rest are trimmed, faded and levelled. Noise and random recipe values come from one
 * shared generator, so adding, removing or reordering calls that draw from it changes what later
 * calls sound like.
 */
#include "Effects.h"

#include <algorithm>
#include <functional>
#include <map>

namespace soundgen {
namespace {

constexpr float kRate = static_cast<float>(kEffectRate);

enum class Wave { Sine, Triangle, Square, Saw };

// Negative times count as zero, since converting a negative float to size_t is undefined. The
// fraction is dropped: 0.003 s is 132.3 samples and gives 132.
size_t Samples(float seconds) { return static_cast<size_t>(std::max(0.0f, seconds) * kRate); }

// The builder of one effect: adds voices into a buffer that grows as needed.
class Fx {
 public:
  // The seed alone sets the starting state of the noise, so a recipe's crackles and hiss depend on
  // its name and on the order of its draws.
  explicit Fx(uint64_t seed) : rng(seed) {}
  Buffer b;
  Rng rng;

  // Grows the buffer without disturbing what is already mixed in, and never shrinks it. At(0.5f,
  // 0.25f) ensures 33076 samples and points at sample 22050; the one additional sample leaves room
  // for float rounding between the two lengths. The pointer goes stale when a later call resizes
  // the buffer, so each voice fetches its own and finishes with it first.
  float* At(float start, float dur) {
    const size_t end = Samples(start + dur) + 1;
    if (b.size() < end) b.resize(end, 0.0f);
    return b.data() + Samples(start);
  }

  // A tone gliding exponentially from f0 to f1, with a linear attack and an exponential decay
  // (tau <= 0: held), ending with a short fade so it never clicks.
  void Tone(float start, float dur, float f0, float f1, Wave w, float amp, float attack = 0.003f,
            float tau = 0.0f, float vibratoHz = 0, float vibratoDepth = 0) {
    float* out = At(start, dur);
    const size_t n = Samples(dur);
    float phase = 0;
    // Normally 264 samples, but at most half the tone, so a very short one still has an unfaded
    // part.
    const size_t fade = std::min<size_t>(Samples(0.006f), n / 2);
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float k = dur > 0 ? t / dur : 0;
      // Equal times give equal pitch intervals: 900 to 260 Hz passes about 484 Hz halfway, the
      // geometric mean. Both ends must be above zero, because f0 divides and the ratio is raised
      // to a power.
      float f = f0 * std::pow(f1 / f0, k);
      if (vibratoDepth > 0) f *= 1.0f + vibratoDepth * Sine(Wrap(vibratoHz * t));
      const float dt = f / kRate;
      float s = 0;
      switch (w) {
        case Wave::Sine:
          s = Sine(phase);
          break;
        case Wave::Triangle:
          s = Triangle(phase);
          break;
        case Wave::Square:
          s = Square(phase, dt);
          break;
        case Wave::Saw:
          s = Saw(phase, dt);
          break;
      }
      // The phase is summed step by step rather than computed from f * t, which would make the
      // wave jump whenever the glide or vibrato changes f.
      phase = Wrap(phase + dt);
      float e = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
      if (tau > 0) e *= Decay(t, tau);
      // With a fade of 264 the factor runs from 264/265 down to 1/265 on the last sample, so the
      // tone ends next to zero even when tau is 0 and nothing else lowers it.
      if (i + fade >= n) e *= static_cast<float>(n - i) / static_cast<float>(fade + 1);
      out[i] += amp * e * s;
    }
  }

  // Two-operator FM: a bell or metal hit (modulator ratio and index, index decaying faster).
  void Bell(float start, float f, float ratio, float index, float amp, float tau, float dur = 0) {
    // Without a length the bell rings for five time constants: tau 0.25 gives 1.25 s.
    if (dur <= 0) dur = tau * 5.0f;
    float* out = At(start, dur);
    const size_t n = Samples(dur);
    float pc = 0, pm = 0;
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float env = Decay(t, tau) * std::min(1.0f, t / 0.001f);
      const float m = index * Decay(t, tau * 0.5f) * Sine(pm);
      // Phases are in cycles while the index is in radians, hence the division: an index of 2
      // swings the carrier by at most about 0.32 of a cycle.
      out[i] += amp * env * Sine(Wrap(pc + m / kTwoPi));
      pc = Wrap(pc + f / kRate);
      pm = Wrap(pm + f * ratio / kRate);
    }
  }

  // Filtered noise: band pass sweeping from c0 to c1 (mode 0 band, 1 low, 2 high).
  void Noise(float start, float dur, float c0, float c1, float q, float amp, float attack,
             float tau, int mode = 0) {
    float* out = At(start, dur);
    const size_t n = Samples(dur);
    Svf f;
    const size_t fade = std::min<size_t>(Samples(0.01f), n / 2);
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float k = dur > 0 ? t / dur : 0;
      // The sweep updates the filter once per 16 samples, about 0.36 ms, which avoids a pow for
      // each sample. Sample 0 is included, so the filter is set before its first use.
      if ((i & 15) == 0) f.Set(c0 * std::pow(c1 / c0, k), q, kRate);
      // One draw per sample whatever the mode, so a change of duration also shifts the random
      // values that later calls in the recipe receive.
      const float x = rng.Bipolar();
      const float y = mode == 1 ? f.Low(x) : mode == 2 ? f.High(x) : f.Band(x);
      float e = attack > 0 ? std::min(1.0f, t / attack) : 1.0f;
      if (tau > 0) e *= Decay(t, tau);
      if (i + fade >= n) e *= static_cast<float>(n - i) / static_cast<float>(fade + 1);
      out[i] += amp * e * y;
    }
  }

  // A low drum-like thump: sine with a fast downward pitch sweep.
  void Thump(float start, float f0, float f1, float amp, float tau) {
    const float dur = tau * 6.0f;
    float* out = At(start, dur);
    const size_t n = Samples(dur);
    float phase = 0;
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      // The pitch drop has its own fixed 0.03 s constant. A longer tau therefore lengthens the
      // ring at f1 without slowing the initial knock.
      const float f = f1 + (f0 - f1) * Decay(t, 0.03f);
      out[i] += amp * Decay(t, tau) * std::min(1.0f, t / 0.0015f) * Sine(phase);
      phase = Wrap(phase + f / kRate);
    }
  }

  // A quick bright tick (a filtered impulse).
  void Click(float start, float freq, float amp) {
    // Equal start and end frequencies keep the filter still, and the zero attack lets the burst
    // begin at full level.
    Noise(start, 0.02f, freq, freq, 2.0f, amp, 0, 0.003f);
  }

  // Ascending (or descending) arpeggio of bell notes.
  void Arp(float start, float step, const std::vector<float>& notes, float amp, float tau,
           float ratio = 2.0f, float index = 1.5f) {
    // Notes start a step apart but ring for five tau, so they normally overlap: a step of 0.05
    // with tau 0.2 leaves each sounding for a second.
    for (size_t i = 0; i < notes.size(); ++i) {
      Bell(start + step * static_cast<float>(i), MidiToHz(notes[i]), ratio, index, amp, tau);
    }
  }

  // The note is held for dur and then released over 0.15 s, so both the buffer and the loop cover
  // dur + 0.15. Lengthening the envelope's release means lengthening these too.
  void Brass(float start, float dur, float note, float amp) {
    // Saw through a low pass that opens with the attack: a short synth-brass stab.
    float* out = At(start, dur + 0.15f);
    const size_t n = Samples(dur + 0.15f);
    Adsr env{0.02f, 0.12f, 0.75f, 0.15f};
    float p1 = 0, p2 = 0;
    Svf lp;
    const float f = MidiToHz(note);
    for (size_t i = 0; i < n; ++i) {
      const float t = static_cast<float>(i) / kRate;
      const float e = env.At(t, dur);
      if ((i & 7) == 0) lp.Set(400.0f + 4200.0f * e, 1.2f, kRate);
      // The second saw runs 0.6% sharp, so the pair beats slowly: about 3 times a second at 500
      // Hz.
      const float s = 0.5f * (Saw(p1, f / kRate) + Saw(p2, f * 1.006f / kRate));
      p1 = Wrap(p1 + f / kRate);
      p2 = Wrap(p2 + f * 1.006f / kRate);
      out[i] += amp * e * lp.Low(s);
    }
  }
};

using Recipe = std::function<void(Fx&)>;

// Built on the first call and kept for the life of the program. The key is also the seed text, so
// renaming an effect changes its noise as well as its lookup.
const std::map<std::string, Recipe>& Recipes() {
  static const std::map<std::string, Recipe> r = {
      {"SFX_DAUB",
       [](Fx& f) {
         // The ball's hit: a round pop with a soft knock under it.
         f.Tone(0, 0.12f, 900, 260, Wave::Sine, 0.8f, 0.001f, 0.035f);
         f.Thump(0, 220, 90, 0.5f, 0.04f);
         f.Click(0, 3000, 0.25f);
       }},
      {"SFX_COIN_SQUARE_DAUB",
       [](Fx& f) {
         // The explicit 0.12 s replaces the default 0.45 s ring, so the first bell is gone soon
         // after the second enters at 0.07 s.
         f.Bell(0, MidiToHz(83), 3.5f, 2.0f, 0.5f, 0.09f, 0.12f);
         f.Bell(0.07f, MidiToHz(88), 3.5f, 2.0f, 0.6f, 0.25f);
       }},
      {"SFX_UNUSED",
       [](Fx& f) { f.Tone(0, 0.08f, 660, 660, Wave::Triangle, 0.5f, 0.002f, 0.03f); }},
      {"SFX_UNUSED2",
       [](Fx& f) { f.Tone(0, 0.08f, 880, 880, Wave::Triangle, 0.5f, 0.002f, 0.03f); }},
      {"SFX_MOVE_BALL",
       [](Fx& f) {
         // The cannon fires: a low boom and the ball's rush.
         f.Thump(0, 160, 45, 0.9f, 0.08f);
         f.Noise(0, 0.35f, 3000, 600, 0.8f, 0.5f, 0.005f, 0.09f);
       }},
      {"SFX_CHEST_DROP",
       [](Fx& f) {
         f.Noise(0, 0.25f, 1800, 500, 1.0f, 0.2f, 0.08f, 0.1f);  // the fall
         f.Thump(0.22f, 130, 60, 0.9f, 0.07f);                   // lands on wood
         // Shares its 0.22 s start with the thump above, so both read as one impact; the bells
         // below follow from 0.26 s.
         f.Noise(0.22f, 0.12f, 700, 400, 3.0f, 0.6f, 0, 0.03f);
         for (int i = 0; i < 4; ++i)
           f.Bell(0.26f + 0.035f * static_cast<float>(i), MidiToHz(84 + 3 * i), 2.7f, 1.2f, 0.15f,
                  0.05f);
       }},
      {"SFX_CHEST_SQUARE_DAUB",
       [](Fx& f) {
         // A lid creaks open on a sparkle.
         f.Tone(0, 0.22f, 180, 320, Wave::Saw, 0.12f, 0.02f, 0, 23, 0.05f);
         f.Arp(0.15f, 0.05f, {79, 83, 86, 91, 95}, 0.35f, 0.2f, 3.0f, 1.0f);
       }},
      {"SFX_FREE_DAUB",
       [](Fx& f) {
         f.Tone(0, 0.35f, 500, 2000, Wave::Sine, 0.4f, 0.01f, 0.15f, 9, 0.02f);
         f.Arp(0.05f, 0.04f, {84, 88, 91, 96}, 0.3f, 0.15f, 4.0f, 0.8f);
         f.Noise(0, 0.4f, 6000, 9000, 2.0f, 0.08f, 0.02f, 0.15f);
       }},
      {"SFX_POWERUP_READY",
       [](Fx& f) {
         f.Arp(0, 0.07f, {72, 76, 79, 84, 88}, 0.45f, 0.25f, 2.0f, 1.2f);
         f.Tone(0.35f, 0.3f, MidiToHz(96), MidiToHz(96), Wave::Triangle, 0.15f, 0.01f, 0.1f, 7,
                0.01f);
       }},
      {"SFX_RICOCHET",
       [](Fx& f) {
         // The classic whining ricochet: a resonant ping falling in pitch.
         f.Click(0, 4000, 0.6f);
         f.Tone(0.005f, 0.45f, 3200, 900, Wave::Sine, 0.5f, 0.002f, 0.18f, 40, 0.02f);
         f.Bell(0.005f, 2600, 1.41f, 2.5f, 0.25f, 0.08f);
       }},
      {"SFX_POWERUP_PULSE",
       [](Fx& f) {
         // One second that loops: two soft throbs, pitched on whole cycles so the loop is exact.
         const size_t n = Samples(1.0f);
         // Called for its sizing alone: the loop below writes through f.b[i], which needs the
         // samples to exist.
         f.At(0, 1.0f);
         for (size_t i = 0; i < n; ++i) {
           const float t = static_cast<float>(i) / kRate;
           // Two raised-cosine swells a second, at zero at 0, 0.5 and 1 s, so the clip starts and
           // ends in silence.
           const float env = 0.5f - 0.5f * std::cos(kTwoPi * 2.0f * t);
           const float s = Sine(Wrap(330.0f * t)) + 0.5f * Sine(Wrap(660.0f * t)) +
                           0.25f * Sine(Wrap(990.0f * t + 0.2f * Sine(Wrap(2.0f * t))));
           f.b[i] = 0.35f * env * env * s;
         }
         // At leaves 44101 samples. Cutting back to 44100 keeps exactly one second, in which the
         // 330, 660, 990 and 2 Hz parts complete whole cycles.
         f.b.resize(n);
       }},
      {"SFX_BINGO_READY",
       [](Fx& f) {
         // A card holds a bingo to claim: a bright three-note call.
         f.Arp(0, 0.09f, {79, 84, 88}, 0.45f, 0.3f, 1.0f, 2.2f);
         // Enters at 0.18 s together with the third bell, which is two steps of 0.09 s in.
         f.Tone(0.18f, 0.35f, MidiToHz(91), MidiToHz(91), Wave::Square, 0.08f, 0.01f, 0.15f);
       }},
      {"SFX_POWERUP_TRIGGER",
       [](Fx& f) {
         f.Noise(0, 0.45f, 400, 6000, 1.5f, 0.5f, 0.15f, 0, 0);
         f.Tone(0, 0.45f, 200, 1600, Wave::Saw, 0.15f, 0.1f, 0, 12, 0.03f);
         f.Bell(0.42f, MidiToHz(88), 2.0f, 2.5f, 0.4f, 0.2f);
       }},
      {"SFX_COIN_SQUARE_DROP",
       [](Fx& f) {
         for (int i = 0; i < 3; ++i) {
           const float t = 0.09f * static_cast<float>(i);
           f.Bell(t, MidiToHz(86 + 2 * i), 3.5f, 1.8f, 0.4f, 0.12f);
           f.Click(t, 6000, 0.2f);
         }
       }},
      {"SFX_XP_OR_COINS",
       [](Fx& f) {
         f.Arp(0, 0.05f, {88, 91, 95, 100}, 0.35f, 0.12f, 3.0f, 1.0f);
       }},
      {"SFX_TIMEWARP",
       [](Fx& f) {
         // Time bends: a wobbling sweep down and back up.
         f.Tone(0, 0.5f, 900, 200, Wave::Triangle, 0.4f, 0.02f, 0, 6, 0.08f);
         // Starts at the 200 Hz where the first sweep ended, so the pitch path turns round without
         // a jump.
         f.Tone(0.5f, 0.5f, 200, 1200, Wave::Triangle, 0.4f, 0.0f, 0.3f, 9, 0.08f);
         f.Noise(0, 1.0f, 300, 3000, 3.0f, 0.15f, 0.2f, 0.4f);
       }},
      {"SFX_SUPERSTAR",
       [](Fx& f) {
         f.Arp(0, 0.04f, {91, 95, 98, 103, 98, 103}, 0.3f, 0.15f, 5.0f, 0.7f);
         f.Noise(0, 0.35f, 8000, 10000, 3.0f, 0.06f, 0.02f, 0.1f);
       }},
      {"SFX_DAUBS_AWAY",
       [](Fx& f) {
         for (int i = 0; i < 5; ++i) {
           const float t = 0.07f * static_cast<float>(i);
           f.Tone(t, 0.1f, 1000.0f + 120.0f * static_cast<float>(i), 300, Wave::Sine, 0.6f, 0.001f,
                  0.03f);
         }
       }},
      {"SFX_COIN_BOW",
       [](Fx& f) {
         // A bow string twang, then coins.
         f.Tone(0, 0.3f, 140, 120, Wave::Saw, 0.3f, 0.001f, 0.08f, 30, 0.02f);
         f.Noise(0.05f, 0.2f, 5000, 1500, 1.0f, 0.2f, 0.01f, 0.05f);
         for (int i = 0; i < 4; ++i)
           f.Bell(0.2f + 0.06f * static_cast<float>(i), MidiToHz(86 + 3 * (i % 2)), 3.5f, 1.8f,
                  0.3f, 0.12f);
       }},
      {"SFX_BLOB_DUAB",
       [](Fx& f) {
         // A wet splat: a resonant low pass sweeping down over a buzz.
         f.At(0, 0.3f);
         Svf lp;
         float p = 0;
         for (size_t i = 0; i < Samples(0.3f); ++i) {
           const float t = static_cast<float>(i) / kRate;
           lp.Set(2500.0f * Decay(t, 0.06f) + 150.0f, 6.0f, kRate);
           const float s = Saw(p, 120.0f / kRate) + 0.5f * f.rng.Bipolar();
           p = Wrap(p + 120.0f / kRate);
           f.b[i] += 0.4f * Decay(t, 0.08f) * lp.Low(s);
         }
       }},
      {"SFX_INSTANT_BINGO",
       [](Fx& f) {
         f.Brass(0, 0.1f, 67, 0.4f);
         f.Brass(0.12f, 0.1f, 72, 0.4f);
         f.Brass(0.24f, 0.45f, 76, 0.45f);
         f.Arp(0.24f, 0.04f, {88, 91, 96}, 0.2f, 0.3f);
       }},
      {"SFX_ICE_CARD",
       [](Fx& f) {
         // Freezing: crackles and a glassy shimmer.
         for (int i = 0; i < 14; ++i) {
           f.Click(0.03f * static_cast<float>(i) + 0.01f * f.rng.Unit(),
                   3000.0f + 5000.0f * f.rng.Unit(), 0.35f);
         }
         f.Arp(0.05f, 0.06f, {96, 101, 98, 103, 100, 105}, 0.2f, 0.35f, 7.1f, 0.6f);
         f.Noise(0, 0.8f, 7000, 11000, 2.0f, 0.1f, 0.2f, 0.3f, 2);
       }},
      {"SFX_INSTANT_BLACKOUT_BINGO",
       [](Fx& f) {
         f.Brass(0, 0.12f, 60, 0.35f);
         f.Brass(0.14f, 0.12f, 64, 0.35f);
         f.Brass(0.28f, 0.12f, 67, 0.35f);
         f.Brass(0.42f, 0.7f, 72, 0.4f);
         f.Brass(0.42f, 0.7f, 76, 0.3f);
         f.Thump(0.42f, 120, 50, 0.6f, 0.2f);
         f.Arp(0.42f, 0.05f, {84, 88, 91, 96, 100}, 0.2f, 0.4f);
       }},
      {"SFX_TSUNAMI",
       [](Fx& f) {
         // A wave rises and breaks.
         f.Noise(0, 1.2f, 200, 1800, 0.7f, 0.6f, 0.9f, 0, 1);
         // The break starts at 0.9 s, just as the 0.9 s attack of the rising noise reaches its
         // peak.
         f.Noise(0.9f, 1.3f, 2500, 400, 0.7f, 0.7f, 0.02f, 0.45f, 1);
         f.Noise(0.9f, 1.0f, 6000, 3000, 1.0f, 0.25f, 0.02f, 0.3f, 2);
       }},
      {"SFX_STAMPEDE_RUNNING",
       [](Fx& f) {
         // Hooves: galloping triplets of thumps, many animals slightly apart.
         for (int herd = 0; herd < 4; ++herd) {
           const float off = 0.037f * static_cast<float>(herd);
           for (int beat = 0; beat < 10; ++beat) {
             for (int k = 0; k < 3; ++k) {
               // Hooves fall 0.07 s apart within a 0.3 s beat, with up to 10 ms of jitter. The
               // latest starts near 2.96 s and its thump lasts 0.18 s, so it ends inside the 3.2 s
               // rumble below.
               const float t = off + 0.3f * static_cast<float>(beat) +
                               0.07f * static_cast<float>(k) + 0.01f * f.rng.Unit();
               // The herd fades in over the first beats: the factor goes 0.3, 0.55, 0.8 and then
               // stays capped at 1.
               const float amp = 0.35f * (0.6f + 0.4f * f.rng.Unit()) *
                                 std::min(1.0f, 0.3f + 0.25f * static_cast<float>(beat));
               f.Thump(t, 140, 60, amp, 0.03f);
               f.Noise(t, 0.04f, 900, 500, 1.5f, amp * 0.6f, 0, 0.012f);
             }
           }
         }
         f.Noise(0, 3.2f, 150, 150, 0.7f, 0.15f, 0.5f, 0, 1);
       }},
      {"SFX_GOLD_MINE_COIN_SPILL",
       [](Fx& f) {
         for (int i = 0; i < 24; ++i) {
           // Multiplying two random draws crowds the coins towards the start: the average is 0.15
           // s rather than 0.3 s.
           const float t = 0.6f * f.rng.Unit() * f.rng.Unit();
           f.Bell(t, MidiToHz(88.0f + 12.0f * f.rng.Unit()), 3.5f, 1.5f, 0.18f,
                  0.06f + 0.08f * f.rng.Unit());
           f.Click(t, 7000, 0.08f);
         }
       }},
      {"SFX_GOLD_MINE_RUN1",
       [](Fx& f) {
         // A cart rolling on rails (loops): rumble, and the wheels over the joints twice a second.
         f.Noise(0, 2.3f, 90, 90, 0.8f, 0.5f, 0, 0, 1);
         // Both noises are held level for 2.3 s, which covers the 2.0 s and 0.25 s that MakeEffect
         // passes to MakeLoop. The closing fade starts at 2.29 s, beyond that span.
         f.Noise(0, 2.3f, 700, 700, 2.0f, 0.05f, 0, 0);
         for (int i = 0; i < 5; ++i) {
           const float t = 0.5f * static_cast<float>(i);
           f.Thump(t, 200, 80, 0.35f, 0.025f);
           f.Click(t, 2500, 0.25f);
           f.Thump(t + 0.09f, 200, 80, 0.3f, 0.025f);
           f.Click(t + 0.09f, 2500, 0.2f);
         }
       }},
      {"SFX_GOLD_MINE_RUN2",
       [](Fx& f) {
         // The big cart: slower joints, and a squealing wheel.
         f.Noise(0, 2.3f, 70, 70, 0.8f, 0.55f, 0, 0, 1);
         for (int i = 0; i < 4; ++i) {
           const float t = 0.5f * static_cast<float>(i);
           f.Thump(t, 170, 60, 0.4f, 0.03f);
           f.Click(t, 2000, 0.25f);
         }
         f.Tone(0.3f, 0.6f, 2200, 2400, Wave::Sine, 0.06f, 0.1f, 0, 7, 0.01f);
         f.Tone(1.3f, 0.5f, 2300, 2100, Wave::Sine, 0.05f, 0.1f, 0, 6, 0.01f);
       }},
      {"SFX_FIRE_CARDS",
       [](Fx& f) {
         // Fire (loops): a roar of low noise with crackles.
         f.Noise(0, 2.3f, 400, 400, 0.6f, 0.5f, 0, 0, 1);
         f.Noise(0, 2.3f, 1500, 1500, 0.8f, 0.12f, 0, 0, 0);
         for (int i = 0; i < 40; ++i) {
           // Starts stop at 2.2 s, so even the last 0.02 s click fits inside the 2.3 s of noise.
           f.Click(2.2f * f.rng.Unit(), 1500.0f + 4000.0f * f.rng.Unit(),
                   0.2f + 0.3f * f.rng.Unit());
         }
       }},
      {"SFX_BUFFALLO_KICK",
       [](Fx& f) {
         f.Thump(0, 180, 55, 0.9f, 0.07f);
         f.Noise(0, 0.15f, 1200, 300, 1.0f, 0.4f, 0, 0.04f);
       }},
      {"SFX_BUFFALLO_BUCK",
       [](Fx& f) {
         // A snort, then the kick.
         f.Noise(0, 0.25f, 600, 300, 1.5f, 0.5f, 0.02f, 0.08f);
         f.Tone(0, 0.25f, 110, 80, Wave::Saw, 0.12f, 0.02f, 0.08f);
         f.Thump(0.2f, 170, 50, 0.9f, 0.08f);
       }},
      {"SFX_BONUS_LETTER_DROP",
       [](Fx& f) {
         f.Tone(0, 0.4f, 1800, 500, Wave::Sine, 0.35f, 0.01f, 0, 0, 0);
         f.Thump(0.4f, 200, 80, 0.5f, 0.04f);
         f.Bell(0.4f, MidiToHz(84), 2.0f, 1.0f, 0.3f, 0.2f);
       }},
      {"SFX_BONUS_LETTER_POP",
       [](Fx& f) {
         f.Tone(0, 0.1f, 400, 1400, Wave::Sine, 0.6f, 0.001f, 0.04f);
         f.Arp(0.05f, 0.06f, {81, 88}, 0.4f, 0.2f, 2.0f, 1.0f);
       }},
      {"SFX_BONUS_CREDIT_COLLECTED",
       [](Fx& f) {
         // Ka-ching.
         f.Click(0, 3000, 0.4f);
         f.Noise(0.02f, 0.08f, 2500, 2500, 4.0f, 0.3f, 0, 0.02f);
         f.Bell(0.1f, MidiToHz(93), 1.41f, 3.0f, 0.3f, 0.3f);
         f.Bell(0.1f, MidiToHz(100), 2.0f, 1.0f, 0.3f, 0.35f);
       }},
      {"SFX_CONSUMABLE_COLLECTED",
       [](Fx& f) {
         f.Tone(0, 0.15f, 500, 1500, Wave::Square, 0.15f, 0.002f, 0.08f);
         f.Bell(0.1f, MidiToHz(91), 2.0f, 1.0f, 0.3f, 0.15f);
       }},
      {"SFX_BUTTON_PRESS",
       [](Fx& f) {
         f.Click(0, 2500, 0.5f);
         f.Tone(0, 0.05f, 1200, 800, Wave::Sine, 0.4f, 0.001f, 0.015f);
       }},
      {"SFX_COLLECTION_ITEM_FOUND",
       [](Fx& f) {
         f.Arp(0, 0.08f, {72, 79, 84, 88, 91, 96}, 0.3f, 0.5f, 3.0f, 0.8f);
         f.Noise(0, 1.0f, 8000, 12000, 2.0f, 0.05f, 0.3f, 0.4f, 2);
         f.Tone(0.4f, 0.8f, MidiToHz(84), MidiToHz(84), Wave::Triangle, 0.12f, 0.1f, 0.4f, 5,
                0.005f);
       }},
      {"SFX_PURCHASE_CLICK",
       [](Fx& f) {
         f.Click(0, 2500, 0.5f);
         f.Bell(0.03f, MidiToHz(88), 3.5f, 2.0f, 0.4f, 0.15f);
       }},
      {"SFX_LEVEL_UP",
       [](Fx& f) {
         // Level-up fanfare: da-da-da-daaa, with a cymbal.
         f.Brass(0, 0.12f, 67, 0.35f);
         f.Brass(0.15f, 0.12f, 67, 0.35f);
         f.Brass(0.3f, 0.12f, 67, 0.35f);
         f.Brass(0.45f, 0.9f, 72, 0.4f);
         f.Brass(0.45f, 0.9f, 76, 0.3f);
         f.Brass(0.45f, 0.9f, 79, 0.25f);
         f.Noise(0.45f, 1.2f, 7000, 5000, 0.8f, 0.15f, 0.005f, 0.35f, 2);
         f.Thump(0.45f, 110, 45, 0.6f, 0.2f);
       }},
      {"SFX_CARD_FLOP",
       [](Fx& f) {
         // A card slaps down on the table.
         f.Noise(0, 0.08f, 1500, 3500, 1.0f, 0.4f, 0.03f, 0.03f);
         f.Noise(0.07f, 0.1f, 1200, 600, 1.2f, 0.7f, 0, 0.02f);
         f.Thump(0.07f, 150, 80, 0.3f, 0.02f);
       }},
  };
  return r;
}

// Mixes each byte in by XOR and multiply, letting the product wrap modulo 2^64. Unlike std::hash,
// the result doesn't depend on the standard library, and the unsigned char cast keeps it
// independent of whether char is signed.
uint64_t SeedOf(const std::string& name) {
  uint64_t h = 1469598103934665603ull;
  for (char c : name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  return h;
}

}  // namespace

// Decides the route taken in MakeEffect: a looping effect missing from this list would be trimmed
// and faded, which would break its join.
bool IsLoopingEffect(const std::string& name) {
  return name == "SFX_POWERUP_PULSE" || name == "SFX_FIRE_CARDS" || name == "SFX_GOLD_MINE_RUN1" ||
         name == "SFX_GOLD_MINE_RUN2";
}

Buffer MakeEffect(const std::string& name) {
  const auto& recipes = Recipes();
  const auto it = recipes.find(name);
  if (it == recipes.end()) return {};
  Fx fx(SeedOf(name));
  it->second(fx);
  Buffer b = std::move(fx.b);
  if (IsLoopingEffect(name)) {
    // The pulse is skipped because its recipe already builds an exact one-second cycle.
    if (name != "SFX_POWERUP_PULSE") MakeLoop(b, Samples(2.0f), Samples(0.25f));
    NormaliseLoudness(b, kRate, -23.0f, -10.0f);
    return b;
  }
  // The order matters: a constant offset could pass for sound and defeat the trimming, the fade
  // must act on the end that trimming leaves, and loudness is set last, on the final samples.
  RemoveDc(b, kRate);
  // The threshold follows the clip's own peak: a peak of 0.8 gives about 0.0004. The small
  // constant keeps it above zero for a silent buffer.
  TrimSilence(b, kRate, 0.0005f * Peak(b) + 1e-6f, 0.005f);
  FadeOut(b, Samples(0.005f));
  NormaliseLoudness(b, kRate, -18.0f, -8.0f);
  return b;
}

}  // namespace soundgen
