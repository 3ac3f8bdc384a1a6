/*
 * Composes and renders seamless music loops from a table of song descriptions. MakeMusic finds a
 * Song, lets a Composer turn it into notes timed in steps, renders each note or drum hit into a
 * scratch buffer and mixes it into a Bus with a dry and a reverb-send side. Sound that rings past
 * the end is folded onto the start before the reverb runs, and levelling comes last. The composing
 * is driven by generators seeded from the song, while rendering shares one more generator across
 * all parts, so the order of parts matters to the sound.
 */
#include "Music.h"

#include <algorithm>
#include <array>
#include <sstream>

namespace soundgen {
namespace {

constexpr float kRate = static_cast<float>(kMusicRate);
// Longest a note may ring past its bar (release, reverb-free tail); the loop folds it back.
constexpr float kMaxTailSeconds = 5.0f;

// ---- A cheap sine: the renderer calls it for every sample of every FM voice.
struct SineTable {
  static constexpr int kSize = 4096;
  // The entry past the end repeats the start of the wave, so interpolation can read i + 1 even
  // when i is 4095.
  std::array<float, kSize + 1> v{};
  SineTable() {
    for (int i = 0; i <= kSize; ++i)
      v[static_cast<size_t>(i)] = std::sin(kTwoPi * static_cast<float>(i) / kSize);
  }
};
// The table is filled on first use and then shared by all voices.
const SineTable& Table() {
  static const SineTable t;
  return t;
}
// Takes a phase in cycles, not radians, and of any size, since Wrap brings it into one cycle. A
// phase of 0.25 lands on entry 1024, the peak; values between entries are blended linearly.
inline float FastSin(float phase) {
  const SineTable& t = Table();
  const float x = Wrap(phase) * SineTable::kSize;
  const auto i = static_cast<size_t>(x);
  const float f = x - static_cast<float>(i);
  return t.v[i] + (t.v[i + 1] - t.v[i]) * f;
}

// The order must match kNames in InstName, which uses the enumerator as an index.
enum class Inst {
  Pluck,
  Marimba,
  SteelDrum,
  Bell,
  EPiano,
  Organ,
  Pad,
  Strings,
  Brass,
  Flute,
  Accordion,
  SquareLead,
  SynthBass,
  PluckBass,
  SineBass,
  Tuba
};
// MusicRecipeText prints these as numbers, so reordering them changes the text of songs whose
// arrangement is the same. That holds for Comp and BassStyle too.
enum class Drum {
  Kick,
  Snare,
  HatClosed,
  HatOpen,
  Shaker,
  Clap,
  TomLow,
  TomHigh,
  Woodblock,
  Tambourine,
  Doum,
  Tek,
  Timpani,
  Brush,
  Ride
};
enum class Comp { Sustain, Offbeat, Strum, OomPah };
enum class BassStyle { Roots, Octaves, Walking, OomPah, Pedal };

const char* InstName(Inst i) {
  static const char* kNames[] = {"pluck",     "marimba",   "steeldrum", "bell",
                                 "epiano",    "organ",     "pad",       "strings",
                                 "brass",     "flute",     "accordion", "squarelead",
                                 "synthbass", "pluckbass", "sinebass",  "tuba"};
  return kNames[static_cast<int>(i)];
}

// A pattern must not be empty: DrumHits repeats it by taking the step modulo its length.
struct DrumPart {
  Drum drum;
  std::string pattern;  // one bar: 'x' accent, 'o' soft, '.' rest
  // From -1 for left to 1 for right; MixInto takes square roots of 1 - pan and 1 + pan, so values
  // outside that range would give NaN.
  float pan = 0;
};

// The table below fills this by position, so a field added or moved here must be added or moved in
// all entries. A new field also has to be printed by MusicRecipeText to show up there.
struct Song {
  std::string name;
  // Feeds the melody, the drum velocities and the rendering noise, so changing it gives a
  // different tune over the same chords.
  uint64_t seed;
  float bpm;  // beats per minute (6/8 tracks count dotted quarters)
  int beatsPerBar;
  int stepsPerBeat;               // 4: sixteenths; 3: triplet eighths (6/8, shuffles)
  float swing;                    // delay of the off steps, in steps
  int root;                       // midi note of the key
  std::vector<int> scale;         // seven notes: the harmony
  std::vector<int> melodyScale;   // the melody's notes (may be pentatonic)
  // Degrees count from 0, so 0 is the chord on the key note and 4 the one on the fifth.
  std::vector<int> progA, progB;  // chord degree per bar, four bars each
  bool sevenths;
  Inst lead;
  int leadLow;  // lowest melody note (midi); the melody spans about an octave and a half
  float leadGain;
  Inst chords;
  Comp comp;
  float chordGain;
  Inst bass;
  BassStyle bassStyle;
  float bassGain;
  // When false the Composer returns no arpeggio and the three fields after it have no audible
  // effect, though they still appear in the recipe text.
  bool hasArp;
  Inst arp;
  // Must be above zero, as it is the increment of the loop in Arpeggio.
  int arpSteps;  // steps per arpeggio note
  float arpGain;
  std::vector<DrumPart> drums;
  float drumGain;
  float reverb;  // send level
  float room;    // reverb feedback (size)
};

// Scales are semitone offsets from the key note, ascending within one octave. ScaleNote indexes
// them by degree and adds octaves itself.
const std::vector<int> kMajor = {0, 2, 4, 5, 7, 9, 11};
const std::vector<int> kMinor = {0, 2, 3, 5, 7, 8, 10};
const std::vector<int> kDorian = {0, 2, 3, 5, 7, 9, 10};
const std::vector<int> kMixolydian = {0, 2, 4, 5, 7, 9, 10};
const std::vector<int> kHijaz = {0, 1, 4, 5, 7, 8, 10};
const std::vector<int> kHarmonicMinor = {0, 2, 3, 5, 7, 8, 11};
const std::vector<int> kMajorPent = {0, 2, 4, 7, 9};
const std::vector<int> kMinorPent = {0, 3, 5, 7, 10};

const std::vector<Song>& Songs() {
  // One per track: key, tempo and instruments chosen for the rooms that play it.
  static const std::vector<Song> songs = {
      // Main menu: a bright, bouncy hall theme.
      {"SFX_MAINMENU_MUSIC",
       101,
       120,
       4,
       4,
       0,
       60,
       kMajor,
       kMajor,
       {0, 4, 5, 3},
       {3, 4, 2, 5},
       false,
       Inst::Pluck,
       72,
       0.55f,
       Inst::EPiano,
       Comp::Offbeat,
       0.3f,
       Inst::SynthBass,
       BassStyle::Octaves,
       0.5f,
       true,
       Inst::Bell,
       2,
       0.12f,
       {{Drum::Kick, "x.......x.o.....", 0},
        {Drum::Snare, "....x.......x...", 0},
        {Drum::HatClosed, "x.o.x.o.x.o.x.oo", 0.25f},
        {Drum::Clap, "............x...", -0.1f}},
       0.7f,
       0.25f,
       0.78f},
      // Sunny beach rooms (and the default): calypso on steel drum and marimba.
      {"SFX_INGAME_MUSIC1",
       133,
       124,
       4,
       4,
       0,
       65,
       kMajor,
       kMajorPent,
       {0, 3, 4, 0},
       {5, 3, 1, 4},
       false,
       Inst::SteelDrum,
       72,
       0.55f,
       Inst::Marimba,
       Comp::Offbeat,
       0.3f,
       Inst::PluckBass,
       BassStyle::Roots,
       0.6f,
       false,
       Inst::Bell,
       2,
       0,
       {{Drum::Kick, "x..x..x.x..x..x.", 0},
        {Drum::Shaker, "xoooxoooxoooxooo", -0.3f},
        {Drum::Woodblock, "..x..x....x..x..", 0.35f},
        {Drum::TomHigh, "...........x.x..", 0.2f}},
       0.65f,
       0.18f,
       0.75f},
      // Snow: celesta and sleigh bells over a soft pad.
      {"SFX_INGAME_MUSIC2",
       134,
       96,
       4,
       4,
       0,
       69,
       kMajor,
       kMajor,
       {0, 5, 3, 4},
       {1, 4, 0, 4},
       true,
       Inst::Bell,
       76,
       0.5f,
       Inst::Pad,
       Comp::Sustain,
       0.3f,
       Inst::SineBass,
       BassStyle::Roots,
       0.5f,
       true,
       Inst::Pluck,
       2,
       0.12f,
       {{Drum::Tambourine, "x.o.x.o.x.o.x.o.", 0.3f},
        {Drum::Kick, "x.......x.......", 0},
        {Drum::Snare, "............x...", 0}},
       0.45f,
       0.4f,
       0.84f},
      // The tomb: an oud over a drone and a darbuka.
      {"SFX_INGAME_MUSIC3",
       135,
       100,
       4,
       4,
       0,
       62,
       kHijaz,
       kHijaz,
       {0, 0, 6, 0},
       {3, 6, 0, 0},
       false,
       Inst::Pluck,
       62,
       0.6f,
       Inst::Strings,
       Comp::Sustain,
       0.18f,
       Inst::PluckBass,
       BassStyle::Pedal,
       0.55f,
       false,
       Inst::Pluck,
       2,
       0,
       {{Drum::Doum, "x.....x...x.....", 0},
        {Drum::Tek, "..x.x...x.x.x.xo", 0.2f},
        {Drum::Tambourine, "....x.......x...", -0.3f}},
       0.7f,
       0.3f,
       0.82f},
      // Knights: a jig in 6/8, flute over a lute and a tabor.
      {"SFX_INGAME_MUSIC4",
       136,
       108,
       2,
       3,
       0,
       67,
       kMixolydian,
       kMixolydian,
       {0, 6, 0, 4},
       {3, 0, 6, 4},
       false,
       Inst::Flute,
       74,
       0.5f,
       Inst::Pluck,
       Comp::Strum,
       0.25f,
       Inst::SineBass,
       BassStyle::OomPah,
       0.45f,
       false,
       Inst::Pluck,
       1,
       0,
       {{Drum::TomLow, "x..x.o", 0}, {Drum::Tambourine, "..o..x", 0.3f}},
       0.6f,
       0.3f,
       0.8f},
      // Lost temple: marimba and tribal toms in A minor.
      {"SFX_INGAME_MUSIC5",
       137,
       92,
       4,
       4,
       0,
       57,
       kMinor,
       kMinorPent,
       {0, 5, 6, 0},
       {3, 0, 4, 0},
       false,
       Inst::Marimba,
       69,
       0.6f,
       Inst::Pad,
       Comp::Sustain,
       0.22f,
       Inst::PluckBass,
       BassStyle::Roots,
       0.55f,
       true,
       Inst::Marimba,
       4,
       0.15f,
       {{Drum::TomLow, "x..x..x...x..x..", 0},
        {Drum::TomHigh, "....x.......x.xo", 0.3f},
        {Drum::Shaker, "xoxoxoxoxoxoxoxo", -0.3f}},
       0.7f,
       0.3f,
       0.82f},
      // Kitteh Katz: a playful pizzicato caper.
      {"SFX_INGAME_MUSIC8",
       138,
       132,
       4,
       4,
       0,
       58,
       kMajor,
       kMajor,
       {0, 1, 4, 0},
       {3, 2, 1, 4},
       false,
       Inst::Pluck,
       70,
       0.55f,
       Inst::EPiano,
       Comp::Offbeat,
       0.25f,
       Inst::PluckBass,
       BassStyle::Walking,
       0.55f,
       false,
       Inst::Bell,
       2,
       0,
       {{Drum::Kick, "x.......x.......", 0},
        {Drum::Woodblock, "....x..x....x.x.", 0.3f},
        {Drum::HatClosed, "x...x...x...x...", -0.2f},
        {Drum::Snare, "............o...", 0}},
       0.6f,
       0.2f,
       0.76f},
      // Flybar Casino: a swinging lounge on organ and electric piano.
      {"SFX_INGAME_MUSIC9",
       139,
       112,
       4,
       3,
       0,
       60,
       kDorian,
       kDorian,
       {1, 4, 0, 5},
       {3, 6, 2, 5},
       true,
       Inst::EPiano,
       67,
       0.5f,
       Inst::Organ,
       Comp::Sustain,
       0.16f,
       Inst::PluckBass,
       BassStyle::Walking,
       0.55f,
       false,
       Inst::Bell,
       1,
       0,
       {{Drum::Ride, "x.ox.ox.ox.o", 0.25f},
        {Drum::Brush, "...x.....x..", -0.1f},
        {Drum::Kick, "x.....x.....", 0}},
       0.55f,
       0.25f,
       0.8f},
      // Olympus: harp arpeggios, strings and timpani.
      {"SFX_INGAME_MUSIC3B",
       140,
       90,
       4,
       4,
       0,
       63,
       kMajor,
       kMajor,
       {0, 3, 4, 0},
       {5, 1, 4, 4},
       false,
       Inst::Brass,
       70,
       0.38f,
       Inst::Strings,
       Comp::Sustain,
       0.25f,
       Inst::Tuba,
       BassStyle::Roots,
       0.45f,
       true,
       Inst::Pluck,
       2,
       0.2f,
       {{Drum::Timpani, "x.......x.....o.", 0}, {Drum::Snare, "....o.......o...", 0.1f}},
       0.5f,
       0.4f,
       0.85f},
      // The Amazon: flute over marimba, congas and shakers.
      {"SFX_INGAME_MUSIC6B",
       141,
       104,
       4,
       4,
       0,
       64,
       kDorian,
       kMinorPent,
       {0, 3, 0, 6},
       {5, 6, 0, 0},
       false,
       Inst::Flute,
       71,
       0.45f,
       Inst::Marimba,
       Comp::Strum,
       0.25f,
       Inst::SineBass,
       BassStyle::Roots,
       0.5f,
       true,
       Inst::Marimba,
       2,
       0.1f,
       {{Drum::TomHigh, "x..x..x...x.x...", 0.3f},
        {Drum::TomLow, "......x.x.....x.", -0.25f},
        {Drum::Shaker, "oxoxoxoxoxoxoxox", -0.35f},
        {Drum::Kick, "x.......x.......", 0}},
       0.65f,
       0.3f,
       0.8f},
      // Water garden: a koto-like pluck in pentatonic, chimes like water.
      {"SFX_INGAME_MUSIC4B",
       142,
       84,
       4,
       4,
       0,
       67,
       kMajor,
       kMajorPent,
       {0, 5, 3, 4},
       {0, 2, 3, 4},
       true,
       Inst::Pluck,
       74,
       0.55f,
       Inst::Pad,
       Comp::Sustain,
       0.25f,
       Inst::SineBass,
       BassStyle::Pedal,
       0.45f,
       true,
       Inst::Bell,
       4,
       0.12f,
       {{Drum::Shaker, "x...o...x...o...", -0.3f}, {Drum::Woodblock, "..........x.....", 0.3f}},
       0.45f,
       0.45f,
       0.86f},
      // Buccaneers: a sea shanty in 6/8 on accordion and tuba.
      {"SFX_INGAME_MUSIC4C",
       143,
       120,
       2,
       3,
       0,
       62,
       kMinor,
       kHarmonicMinor,
       {0, 0, 6, 4},
       {5, 2, 6, 4},
       false,
       Inst::Accordion,
       69,
       0.38f,
       Inst::Accordion,
       Comp::OomPah,
       0.18f,
       Inst::Tuba,
       BassStyle::OomPah,
       0.5f,
       false,
       Inst::Pluck,
       1,
       0,
       {{Drum::Kick, "x..x..", 0},
        {Drum::Snare, "..o..o", 0.1f},
        {Drum::Tambourine, ".x..x.", 0.3f}},
       0.55f,
       0.2f,
       0.78f},
  };
  return songs;
}

// The pointer refers to an element of the static table, so it stays valid and must not be freed.
// An unknown name gives nullptr.
const Song* FindSong(const std::string& name) {
  for (const Song& s : Songs()) {
    if (s.name == name) return &s;
  }
  return nullptr;
}

// ---- Voices: each writes a mono note into `out` (sized by the caller) at velocity 1.
size_t NoteSamples(Inst inst, float hold) {
  // Each length is the hold plus room for that voice's ending, so it must be kept in step with the
  // envelopes in RenderVoice.
  float len = hold;
  switch (inst) {
    case Inst::Pluck:
    case Inst::PluckBass:
      // RenderVoice starts the release 0.05 s after this same minimum hold and fades over 0.5 s,
      // reaching silence at 0.55 s, inside the 0.6 s allowed here.
      len = std::max(hold, 0.2f) + 0.6f;
      break;
    case Inst::Marimba:
      // Marimba and bell die away by themselves, so their length ignores the hold.
      len = 1.0f;
      break;
    case Inst::SteelDrum:
      len = std::min(hold + 0.5f, 1.4f);
      break;
    case Inst::Bell:
      len = 2.2f;
      break;
    case Inst::EPiano:
      len = hold + 0.5f;
      break;
    case Inst::Pad:
      len = hold + 0.7f;
      break;
    case Inst::Strings:
      len = hold + 0.45f;
      break;
    default:
      // The longest release among the voices that land here is the brass's 0.15 s; a new voice
      // with a longer one needs its own case.
      len = hold + 0.15f;
      break;
  }
  // The cap is what lets MakeMusic add just this much tail to its bus: a note starting anywhere in
  // the loop then ends inside the buffer.
  return static_cast<size_t>(std::min(len, kMaxTailSeconds) * kRate);
}

// A plucked string: one period of filtered noise circulates in a delay line, and each pass
// averages neighbouring samples and scales them by decay. Averaging hurts high harmonics most, so
// the tone starts bright and mellows. Here brightness is the cutoff in Hz of the filter on the
// initial noise.
void KarplusStrong(Buffer& out, float f, float brightness, float decay, Rng& rng) {
  // The period is rounded to whole samples, so 100.4 becomes 100 and the pitch shifts slightly.
  // The minimum of 2 keeps the line usable for very high notes.
  const auto period = std::max<size_t>(2, static_cast<size_t>(kRate / f + 0.5f));
  std::vector<float> line(period);
  OnePole lp;
  lp.Set(brightness, kRate);
  for (float& v : line) v = lp.Low(rng.Bipolar());
  size_t i = 0;
  float prev = line[0];
  for (float& o : out) {
    const float cur = line[i];
    const float y = decay * 0.5f * (cur + prev);
    // Keeps the value read before the averaged one replaces it, so the next step averages two
    // samples of the same pass.
    prev = cur;
    line[i] = y;
    o = cur;
    if (++i == period) i = 0;
  }
}

// Fills the whole of out, whose length decides how long the note rings; the envelopes are told the
// hold separately. Phases are in cycles and advance by dt, f / kRate, times a voice's own ratio.
// Velocity, gain and pan are left to MixInto.
void RenderVoice(Inst inst, float f, float hold, Buffer& out, Rng& rng) {
  const size_t n = out.size();
  const float dt = f / kRate;
  // Random starting phases keep stacked notes and detuned oscillators from lining up at the onset.
  // All three are drawn whatever the instrument, so this line uses the same number of random
  // values for each note.
  float p1 = rng.Unit(), p2 = rng.Unit(), p3 = rng.Unit(), pm = 0;
  Svf svf;
  auto time = [](size_t i) { return static_cast<float>(i) / kRate; };
  switch (inst) {
    case Inst::Pluck:
    case Inst::PluckBass: {
      const bool bass = inst == Inst::PluckBass;
      KarplusStrong(out, f, bass ? 900.0f : 5000.0f, bass ? 0.998f : 0.996f, rng);
      const size_t release = static_cast<size_t>((std::max(hold, 0.2f) + 0.05f) * kRate);
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        float e = 1.0f;
        // The test also protects the subtraction below, which is unsigned and would wrap for
        // earlier samples.
        if (i > release)
          e = std::max(0.0f, 1.0f - static_cast<float>(i - release) / (0.5f * kRate));
        out[i] *= e * std::min(1.0f, t / 0.002f) * (bass ? 1.4f : 1.0f);
      }
      break;
    }
    case Inst::Marimba:
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        // The overtone near 3.93 times the pitch fades in 0.05 s against 0.28 s for the whole
        // note, leaving a short knock and then an almost pure tone.
        const float s = FastSin(p1) + 0.35f * Decay(t, 0.05f) * FastSin(p2);
        p1 = Wrap(p1 + dt);
        p2 = Wrap(p2 + 3.93f * dt);
        out[i] = s * Decay(t, 0.28f) * std::min(1.0f, t / 0.002f);
      }
      break;
    case Inst::SteelDrum:
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        const float m = 1.2f * Decay(t, 0.15f) * FastSin(pm);
        // The 0.16 is close to 1 / (2 * pi) and turns the modulation from radians into cycles, as
        // in the other FM voices here. The peak index of 1.2 moves the phase by about 0.19 of a
        // cycle.
        const float s = FastSin(p1 + m * 0.16f) + 0.45f * FastSin(p2) + 0.2f * FastSin(p3);
        p1 = Wrap(p1 + dt);
        p2 = Wrap(p2 + 2.0f * dt);
        p3 = Wrap(p3 + 3.01f * dt);
        pm = Wrap(pm + 1.5f * dt);
        float e = Decay(t, 0.45f) * std::min(1.0f, t / 0.004f);
        // The length may be cut while the 0.45 s decay is still audible, so the last samples ramp
        // down from 399/400 to 1/400.
        if (i + 400 > n) e *= static_cast<float>(n - i) / 400.0f;
        out[i] = 0.7f * s * e;
      }
      break;
    case Inst::Bell:
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        const float m = 2.0f * Decay(t, 0.3f) * FastSin(pm);
        out[i] = FastSin(p1 + m * 0.16f) * Decay(t, 0.6f) * std::min(1.0f, t / 0.001f);
        p1 = Wrap(p1 + dt);
        pm = Wrap(pm + 3.5f * dt);
      }
      break;
    case Inst::EPiano: {
      Adsr env{0.002f, 1.2f, 0.2f, 0.3f};
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        const float m = 1.3f * Decay(t, 0.35f) * FastSin(pm);
        // A brief, quiet partial at 14 times the pitch gives the attack its tine; it's gone long
        // before the note ends.
        const float tine = 0.15f * Decay(t, 0.04f) * FastSin(p2);
        out[i] = (FastSin(p1 + m * 0.16f) + tine) * env.At(t, hold);
        p1 = Wrap(p1 + dt);
        pm = Wrap(pm + dt);
        p2 = Wrap(p2 + 14.0f * dt);
      }
      break;
    }
    case Inst::Organ: {
      Adsr env{0.01f, 0.05f, 0.9f, 0.08f};
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        const float trem = 1.0f + 0.08f * FastSin(5.5f * t);
        // All four harmonics are read from one phase, so they stay locked together and the timbre
        // doesn't drift.
        const float s = FastSin(p1) + 0.6f * FastSin(2.0f * p1) + 0.35f * FastSin(3.0f * p1) +
                        0.2f * FastSin(4.0f * p1);
        p1 = Wrap(p1 + dt);
        out[i] = 0.5f * s * trem * env.At(t, hold);
      }
      break;
    }
    case Inst::Pad:
    case Inst::Strings: {
      const bool strings = inst == Inst::Strings;
      Adsr env = strings ? Adsr{0.18f, 0.2f, 0.85f, 0.4f} : Adsr{0.35f, 0.3f, 0.8f, 0.6f};
      svf.Set(strings ? 2600.0f : 1300.0f, 0.8f, kRate);
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        const float vib = strings ? 1.0f + 0.004f * FastSin(5.2f * t) : 1.0f;
        // Two saws sit 0.4% above and below the pitch, and their slow beating thickens the sound.
        const float d1 = dt * vib * 1.004f, d2 = dt * vib * 0.996f, d3 = dt * vib * 1.0f;
        const float s =
            Saw(p1, d1) + Saw(p2, d2) + (strings ? Saw(p3, d3) : 0.5f * Square(p3, d3 * 0.5f));
        p1 = Wrap(p1 + d1);
        p2 = Wrap(p2 + d2);
        // The step must match the one given to the oscillator above: full speed for the strings'
        // saw, half for the pad's square, which sounds an octave lower.
        p3 = Wrap(p3 + (strings ? d3 : d3 * 0.5f));
        out[i] = 0.3f * svf.Low(s) * env.At(t, hold);
      }
      break;
    }
    case Inst::Brass: {
      Adsr env{0.04f, 0.15f, 0.8f, 0.15f};
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        const float e = env.At(t, hold);
        // The cutoff opens with the square of the envelope and also follows the note, so high
        // notes keep their harmonics. At 440 Hz and full envelope it is 300 + 2800 + 1760 = 4860
        // Hz.
        if ((i & 7) == 0) svf.Set(300.0f + 2800.0f * e * e + 4.0f * f, 1.0f, kRate);
        const float s = Saw(p1, dt) + Saw(p2, dt * 1.005f);
        p1 = Wrap(p1 + dt);
        p2 = Wrap(p2 + dt * 1.005f);
        out[i] = 0.5f * svf.Low(s) * e;
      }
      break;
    }
    case Inst::Flute: {
      Adsr env{0.07f, 0.1f, 0.85f, 0.12f};
      Svf breath;
      // The breath noise is centred an octave above the note, so it moves with the melody.
      breath.Set(2.0f * f, 2.0f, kRate);
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        // Vibrato waits 0.2 s. At 5 Hz that is exactly one cycle, where the sine is zero, so it
        // enters without a jump in pitch; changing either number alone would lose that.
        const float vib = 1.0f + (t > 0.2f ? 0.006f * FastSin(5.0f * t) : 0.0f);
        const float s =
            FastSin(p1) + 0.12f * FastSin(2.0f * p1) + 0.3f * breath.Band(rng.Bipolar());
        p1 = Wrap(p1 + dt * vib);
        out[i] = 0.8f * s * env.At(t, hold);
      }
      break;
    }
    case Inst::Accordion: {
      Adsr env{0.03f, 0.05f, 0.9f, 0.08f};
      svf.Set(2800.0f, 0.7f, kRate);
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        const float d2 = dt * 1.006f;
        // Two squares 0.6% apart beat like a pair of reeds, over a half-level saw an octave below.
        const float s = Square(p1, dt) + Square(p2, d2) + 0.5f * Saw(p3, dt * 0.5f);
        p1 = Wrap(p1 + dt);
        p2 = Wrap(p2 + d2);
        p3 = Wrap(p3 + dt * 0.5f);
        out[i] = 0.25f * svf.Low(s) * (1.0f + 0.1f * FastSin(6.0f * t)) * env.At(t, hold);
      }
      break;
    }
    case Inst::SquareLead: {
      Adsr env{0.005f, 0.2f, 0.6f, 0.1f};
      svf.Set(4000.0f, 0.8f, kRate);
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        out[i] = 0.4f * svf.Low(Square(p1, dt, 0.3f)) * env.At(t, hold);
        p1 = Wrap(p1 + dt * (1.0f + 0.005f * FastSin(5.5f * t)));
      }
      break;
    }
    case Inst::SynthBass: {
      Adsr env{0.003f, 0.2f, 0.7f, 0.05f};
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        // The cutoff falls from 1850 Hz towards 250 Hz in the first moments, so the note starts
        // with a bite and settles into a dull tone.
        if ((i & 7) == 0) svf.Set(250.0f + 1600.0f * Decay(t, 0.08f), 1.5f, kRate);
        const float s = Saw(p1, dt) + 0.6f * Square(p2, dt * 0.5f);
        p1 = Wrap(p1 + dt);
        p2 = Wrap(p2 + dt * 0.5f);
        out[i] = 0.6f * svf.Low(s) * env.At(t, hold);
      }
      break;
    }
    case Inst::SineBass: {
      Adsr env{0.01f, 0.3f, 0.8f, 0.1f};
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        out[i] = (FastSin(p1) + 0.25f * FastSin(2.0f * p1)) * env.At(t, hold);
        p1 = Wrap(p1 + dt);
      }
      break;
    }
    case Inst::Tuba: {
      Adsr env{0.04f, 0.15f, 0.75f, 0.1f};
      svf.Set(500.0f, 0.9f, kRate);
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        // The saw is filtered while the sine is added unfiltered, which keeps the fundamental
        // strong. Both read p1 and so run at the same pitch.
        out[i] = (0.6f * svf.Low(Saw(p1, dt)) + 0.5f * FastSin(p1)) * env.At(t, hold);
        p1 = Wrap(p1 + dt);
      }
      break;
    }
  }
}

// Lengths follow the decays in RenderDrum: 1.2 s for the long metal and timpani sounds, 0.6 s for
// the deep drums, 0.3 s for the rest.
size_t DrumSamples(Drum d) {
  switch (d) {
    case Drum::HatOpen:
    case Drum::Ride:
    case Drum::Timpani:
      return static_cast<size_t>(1.2f * kRate);
    case Drum::Kick:
    case Drum::Doum:
    case Drum::TomLow:
    case Drum::TomHigh:
      return static_cast<size_t>(0.6f * kRate);
    default:
      return static_cast<size_t>(0.3f * kRate);
  }
}

// Adds its layers into out, so the caller must pass a zeroed buffer sized by DrumSamples. Most
// drums are one pitched sweep, one noise burst or both.
void RenderDrum(Drum d, Buffer& out, Rng& rng) {
  const size_t n = out.size();
  Svf a, b;
  float p = 0, p2 = 0;
  auto time = [](size_t i) { return static_cast<float>(i) / kRate; };
  // A sine dropping from f0 to f1: pitchTau sets how quickly the pitch falls and tau how long it
  // rings. It runs on the shared phase p.
  auto sweep = [&](float f0, float f1, float pitchTau, float tau, float amp) {
    for (size_t i = 0; i < n; ++i) {
      const float t = time(i);
      const float f = f1 + (f0 - f1) * Decay(t, pitchTau);
      out[i] += amp * FastSin(p) * Decay(t, tau) * std::min(1.0f, t / 0.001f);
      p = Wrap(p + f / kRate);
    }
  };
  // Mode 0 is band pass, 1 low pass and anything else high pass. An attack of 0 skips the ramp and
  // so avoids dividing by zero.
  auto noise = [&](float cutoff, float q, int mode, float attack, float tau, float amp) {
    a.Set(cutoff, q, kRate);
    for (size_t i = 0; i < n; ++i) {
      const float t = time(i);
      const float x = rng.Bipolar();
      const float y = mode == 0 ? a.Band(x) : mode == 1 ? a.Low(x) : a.High(x);
      out[i] += amp * y * Decay(t, tau) * (attack > 0 ? std::min(1.0f, t / attack) : 1.0f);
    }
  };
  switch (d) {
    case Drum::Kick:
      // The body slides from 160 to 48 Hz, and the 4 ms noise burst on the next line supplies the
      // beater's tick.
      sweep(160, 48, 0.025f, 0.22f, 1.0f);
      noise(3000, 1, 0, 0, 0.004f, 0.3f);
      break;
    case Drum::Snare:
      sweep(240, 180, 0.02f, 0.06f, 0.5f);
      noise(3500, 0.7f, 0, 0, 0.1f, 0.8f);
      break;
    case Drum::HatClosed:
      noise(8000, 0.8f, 2, 0, 0.025f, 0.4f);
      break;
    case Drum::HatOpen:
      noise(8000, 0.8f, 2, 0, 0.25f, 0.3f);
      break;
    case Drum::Shaker:
      noise(6500, 1.2f, 0, 0.012f, 0.035f, 0.5f);
      break;
    case Drum::Clap:
      // Three bursts start 0, 11 and 22 ms in. The first two die within a few milliseconds and the
      // third rings for longer, which reads as several hands and then the room.
      for (int k = 0; k < 3; ++k) {
        a.Set(1500, 1.5f, kRate);
        const auto off = static_cast<size_t>(0.011f * static_cast<float>(k) * kRate);
        for (size_t i = off; i < n; ++i) {
          const float t = time(i - off);
          out[i] += 0.6f * a.Band(rng.Bipolar()) * Decay(t, k == 2 ? 0.09f : 0.008f);
        }
      }
      break;
    case Drum::TomLow:
      sweep(140, 95, 0.05f, 0.2f, 0.9f);
      noise(900, 1, 0, 0, 0.02f, 0.2f);
      break;
    case Drum::TomHigh:
      sweep(260, 190, 0.04f, 0.14f, 0.8f);
      noise(1500, 1, 0, 0, 0.015f, 0.2f);
      break;
    case Drum::Woodblock:
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        out[i] += 0.7f * (FastSin(p) + 0.4f * FastSin(p2)) * Decay(t, 0.025f);
        p = Wrap(p + 880.0f / kRate);
        p2 = Wrap(p2 + 1470.0f / kRate);
      }
      break;
    case Drum::Tambourine:
      noise(9000, 1.0f, 2, 0.002f, 0.08f, 0.35f);
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        out[i] += 0.08f * FastSin(p) * Decay(t, 0.07f);
        p = Wrap(p + 5200.0f / kRate);
      }
      break;
    case Drum::Doum:
      sweep(110, 70, 0.04f, 0.28f, 1.0f);
      break;
    case Drum::Tek:
      sweep(700, 600, 0.01f, 0.03f, 0.4f);
      noise(3000, 1.5f, 0, 0, 0.035f, 0.6f);
      break;
    case Drum::Timpani:
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        out[i] += (FastSin(p) + 0.4f * FastSin(p2)) * Decay(t, 0.5f) * std::min(1.0f, t / 0.004f);
        // The pitch starts at 93 Hz and settles at 87 Hz, like a skin relaxing after the stroke.
        p = Wrap(p + (87.0f + 6.0f * Decay(t, 0.05f)) / kRate);
        p2 = Wrap(p2 + 131.0f / kRate);
      }
      noise(600, 1, 1, 0, 0.05f, 0.4f);
      break;
    case Drum::Brush:
      noise(4500, 0.6f, 1, 0.02f, 0.09f, 0.5f);
      break;
    case Drum::Ride:
      for (size_t i = 0; i < n; ++i) {
        const float t = time(i);
        // An index of 3 with the modulator at 1110 Hz against a 410 Hz carrier gives partials that
        // aren't harmonics of one note, hence the metallic ring.
        const float m = 3.0f * FastSin(p2);
        out[i] += 0.25f * FastSin(p + 0.16f * m) * Decay(t, 0.4f);
        p = Wrap(p + 410.0f / kRate);
        p2 = Wrap(p2 + 1110.0f / kRate);
      }
      noise(9000, 0.8f, 2, 0, 0.3f, 0.12f);
      break;
  }
  (void)b;
}

// ---- The score
struct Note {
  // Kept as a double so swing and strum offsets can fall between steps; MakeMusic rounds to
  // samples once, at the end.
  double startStep;  // from the loop's start, in steps (swing included)
  double lengthSteps;
  int midi;  // drum parts: unused
  float velocity;
};

// Turns a Song into lists of notes, one method per part. All parts read their harmony from
// ChordDegree, which is what keeps them together. It stores a reference, so the Song must outlive
// it, and nothing changes after construction.
class Composer {
 public:
  explicit Composer(const Song& s) : s_(s) {
    // Bars are added in groups of eight until the loop lasts at least 30.5 s. At 120 bpm in four a
    // bar takes 2 s, so 8 bars give 16 s and 16 bars give 32 s, where it stops.
    const double barSeconds = 60.0 / s.bpm * s.beatsPerBar;
    bars_ = 8;
    while (bars_ * barSeconds < 30.5) bars_ += 8;
    stepsPerBar_ = s.beatsPerBar * s.stepsPerBeat;
  }
  int bars() const { return bars_; }
  int stepsPerBar() const { return stepsPerBar_; }
  int totalSteps() const { return bars_ * stepsPerBar_; }

  int ChordDegree(int bar) const {
    // Phrases of four bars in the form A A B A.
    const int phrase = (bar / 4) % 4;
    // Bar 9 is in phrase 2, so it takes the second chord of progB; phrases 0, 1 and 3 use progA.
    const auto& prog = phrase == 2 ? s_.progB : s_.progA;
    return prog[static_cast<size_t>(bar % 4)];
  }
  int ScaleNote(int degree) const {
    const int n = static_cast<int>(s_.scale.size());
    // Division rounded down, so degrees below the key work as well. With seven notes, degree 8 is
    // octave 1, index 1; degree -1 is octave -1, index 6. Plain integer division would give -1
    // octave 0 and a negative index.
    const int oct = degree >= 0 ? degree / n : -((-degree + n - 1) / n);
    return s_.root + s_.scale[static_cast<size_t>(degree - oct * n)] + 12 * oct;
  }
  // Stacks every second scale degree, so the scale decides whether the chord is major or minor.
  // With root 60 in major, degree 4 gives 67, 71 and 74. Notes can climb above the octave, and
  // callers move them into their own register.
  std::vector<int> Chord(int bar) const {
    const int d = ChordDegree(bar);
    std::vector<int> c = {ScaleNote(d), ScaleNote(d + 2), ScaleNote(d + 4)};
    if (s_.sevenths) c.push_back(ScaleNote(d + 6));
    return c;
  }
  bool InChord(int midi, int bar) const {
    for (int c : Chord(bar)) {
      // Compares note names without octaves. Adding 12 before the second remainder is needed
      // because % is negative when midi lies below the chord tone.
      if (((midi - c) % 12 + 12) % 12 == 0) return true;
    }
    return false;
  }
  // Delays odd steps: with a swing of 0.3, step 3 becomes 3.3 and step 4 stays. Apply it once per
  // note, since 3.3 still counts as odd and would move again. The songs in the table use a swing
  // of 0 and pass through unchanged.
  double Swung(double step) const {
    if (s_.swing > 0 && (static_cast<int>(step) % 2) == 1) return step + s_.swing;
    return step;
  }

  std::vector<Note> Melody() const {
    std::vector<Note> out;
    std::vector<int> pitches;  // melody notes available, low to high
    // The window spans 20 semitones, and the notes of the melody scale inside it become the ladder
    // that Phrase climbs. Positions in Phrase are indexes into this list, not semitones.
    for (int m = s_.leadLow; m <= s_.leadLow + 19; ++m) {
      const int pc = ((m - s_.root) % 12 + 12) % 12;
      if (std::find(s_.melodyScale.begin(), s_.melodyScale.end(), pc) != s_.melodyScale.end()) {
        pitches.push_back(m);
      }
    }
    // Each phrase kind is written once; A returns with a new last bar.
    std::vector<Note> phraseA = Phrase(pitches, 0, 1), phraseB = Phrase(pitches, 8, 2),
                      phraseA2 = Phrase(pitches, 0, 1, 3);
    for (int p = 0; p < bars_ / 4; ++p) {
      const int kind = p % 4;
      // Gives the order A, A with a new ending, B, A. B was written against bars 8 to 11, the
      // first bars that use progB, so its chord tones match the harmony here.
      const auto& src = kind == 2 ? phraseB : kind == 1 ? phraseA2 : phraseA;
      for (Note n : src) {
        n.startStep += p * 4 * stepsPerBar_;
        out.push_back(n);
      }
    }
    // Swing comes after the phrases are placed, so it sees positions counted from the start of the
    // loop.
    for (Note& n : out) n.startStep = Swung(n.startStep);
    return out;
  }

  std::vector<Note> Bass() const {
    std::vector<Note> out;
    const int spb = s_.stepsPerBeat;
    for (int bar = 0; bar < bars_; ++bar) {
      // The loops below bring the root into 36 to 47, one octave, so the bass keeps its register
      // whatever the chord.
      int root = Chord(bar)[0];
      while (root >= 48) root -= 12;
      while (root < 36) root += 12;
      const int fifth = root + 7;
      const double base = bar * stepsPerBar_;
      switch (s_.bassStyle) {
        case BassStyle::Pedal:
          out.push_back({base, static_cast<double>(stepsPerBar_), root, 0.9f});
          break;
        case BassStyle::Roots:
          // Held for two beats less one step, 7 steps when a beat has 4, which leaves a gap before
          // the next note.
          out.push_back({base, 2.0 * spb - 1, root, 0.95f});
          // The second note falls on the third beat, so shorter bars leave it out. The fifth drops
          // an octave when that stays at 36 or above: a root of 45 has its fifth at 52 and plays
          // 40, while a root of 36 keeps 43.
          if (s_.beatsPerBar >= 4)
            out.push_back(
                {base + 2 * spb, 2.0 * spb - 1, fifth - 12 >= 36 ? fifth - 12 : fifth, 0.8f});
          break;
        case BassStyle::Octaves:
          // One note per two steps, alternating the root and its octave; 16 steps give 8 notes.
          for (int i = 0; i < stepsPerBar_ / 2; ++i) {
            out.push_back({base + 2 * i, 1.6, root + (i % 2) * 12, i % 2 ? 0.7f : 0.95f});
          }
          break;
        case BassStyle::OomPah:
          for (int beat = 0; beat < s_.beatsPerBar; ++beat) {
            out.push_back({base + beat * spb, spb * 0.6, beat % 2 ? fifth - 12 : root,
                           beat % 2 ? 0.75f : 0.95f});
          }
          break;
        case BassStyle::Walking: {
          const auto chord = Chord(bar);
          // The remainder wraps the last bar round to the first, so the line also leads across the
          // loop's join.
          int next = Chord((bar + 1) % bars_)[0];
          while (next >= 48) next -= 12;
          while (next < 36) next += 12;
          // Root, third and fifth, then a note a semitone away from the next bar's root: below it
          // if that root is higher, above it otherwise. From 36 towards 41 the last note is 40.
          std::vector<int> walk = {root, root + (chord[1] - chord[0] + 12) % 12, fifth,
                                   next + (next > root ? -1 : 1)};
          for (int beat = 0; beat < s_.beatsPerBar; ++beat) {
            out.push_back({Swung(base + beat * spb), spb * 0.85,
                           walk[static_cast<size_t>(beat % 4)], beat == 0 ? 0.95f : 0.8f});
          }
          break;
        }
      }
    }
    return out;
  }

  std::vector<Note> Chords() const {
    std::vector<Note> out;
    const int spb = s_.stepsPerBeat;
    for (int bar = 0; bar < bars_; ++bar) {
      std::vector<int> chord = Chord(bar);
      // Moves notes into 55 to 70, between bass and lead. The range is wider than an octave, so
      // both loops are sure to settle.
      for (int& c : chord) {
        while (c < 55) c += 12;
        while (c > 70) c -= 12;
      }
      const double base = bar * stepsPerBar_;
      // The spread delays each successive chord note by that many steps: 0 sounds them together,
      // and the strum's 0.08 rolls them slightly.
      auto add = [&](double at, double len, float vel, double spread) {
        for (size_t i = 0; i < chord.size(); ++i) {
          out.push_back({Swung(at) + spread * static_cast<double>(i), len, chord[i], vel});
        }
      };
      switch (s_.comp) {
        case Comp::Sustain:
          add(base, stepsPerBar_, 0.8f, 0);
          break;
        case Comp::Offbeat:
          for (int beat = 0; beat < s_.beatsPerBar; ++beat)
            add(base + beat * spb + spb / 2, 1.0, 0.8f, 0);
          break;
        case Comp::Strum:
          for (int beat = 0; beat < s_.beatsPerBar; ++beat)
            add(base + beat * spb, spb * 0.9, beat ? 0.65f : 0.85f, 0.08);
          break;
        case Comp::OomPah:
          for (int beat = 0; beat < s_.beatsPerBar; ++beat) {
            // Starts at 1 to leave the beat itself to the bass. With three steps to a beat it
            // plays two chords after each beat.
            for (int k = 1; k < spb; ++k) add(base + beat * spb + k, 0.7, 0.7f, 0);
          }
          break;
      }
    }
    return out;
  }

  std::vector<Note> Arpeggio() const {
    std::vector<Note> out;
    if (!s_.hasArp) return out;
    // Only in the second half of the loop, so the track builds.
    const int from = bars_ / 2;
    for (int bar = from; bar < bars_; ++bar) {
      std::vector<int> chord = Chord(bar);
      std::vector<int> notes;
      // Chord notes are lifted to 72 or above and then repeated an octave higher, so a triad
      // yields six notes.
      for (int oct = 0; oct < 2; ++oct) {
        for (int c : chord) {
          int m = c;
          while (m < 72) m += 12;
          notes.push_back(m + 12 * oct);
        }
      }
      // Sorting is needed because lifting by octaves can leave the chord out of order, and the
      // pattern below should rise and fall by pitch.
      std::sort(notes.begin(), notes.end());
      int k = 0;
      for (int st = 0; st < stepsPerBar_; st += s_.arpSteps, ++k) {
        // Walks up and back without repeating either end. Six notes give a cycle of 10: indexes 0
        // to 5, then 4, 3, 2, 1, with idx 6 mapping to 10 - 6 = 4. The cycle restarts in each bar
        // because k does.
        const size_t idx = static_cast<size_t>(k) % (2 * notes.size() - 2);
        const size_t i = idx < notes.size() ? idx : 2 * notes.size() - 2 - idx;
        out.push_back(
            {Swung(bar * stepsPerBar_ + st), static_cast<double>(s_.arpSteps), notes[i], 0.7f});
      }
    }
    return out;
  }

  std::vector<Note> DrumHits(const DrumPart& part, int partIndex) const {
    std::vector<Note> out;
    // Each part has its own generator, so adding a hit to one drum doesn't change the velocities
    // of another. Moving a part in the list does, since its index is in the seed.
    Rng rng(s_.seed * 31 + static_cast<uint64_t>(partIndex));
    const int len = static_cast<int>(part.pattern.size());
    for (int bar = 0; bar < bars_; ++bar) {
      for (int st = 0; st < stepsPerBar_; ++st) {
        const char c = part.pattern[static_cast<size_t>(st % len)];
        float v = c == 'x' ? 1.0f : c == 'o' ? 0.55f : 0.0f;
        // A fill into every eighth bar's turn.
        const bool fillBar = bar % 8 == 7;
        const bool fillStep = st >= stepsPerBar_ - s_.stepsPerBeat;
        if (fillBar && fillStep &&
            (part.drum == Drum::Snare || part.drum == Drum::TomHigh || part.drum == Drum::Tek ||
             part.drum == Drum::TomLow || part.drum == Drum::Brush)) {
          // The fill gets louder through the last beat: 0.5, 0.65, 0.8, 0.95 with four steps.
          // Taking the maximum keeps an accent that's already there at its full level.
          v = std::max(v, 0.5f + 0.15f * static_cast<float>(st % s_.stepsPerBeat));
        }
        // Rests leave before the draw below, so adding a hit to a pattern shifts the velocity
        // variation of the hits after it.
        if (v <= 0) continue;
        v *= 0.9f + 0.2f * rng.Unit();
        out.push_back({Swung(bar * stepsPerBar_ + st), 1.0, 0, v});
      }
    }
    return out;
  }

 private:
  // Rhythms of one bar, as step onsets; the last entry of each kind is the phrase's cadence.
  std::vector<std::vector<int>> Rhythms() const {
    // Lists must start at 0 and ascend, because Phrase measures a note's length to the next onset.
    // Phrase draws from the whole list for its first three bars and sets the rhythm of the fourth
    // itself. Bars that are neither 16 nor 12 steps long get the six-step lists at the end.
    if (stepsPerBar_ == 16) {
      return {{0, 4, 8, 12},    {0, 2, 4, 8, 10, 12},     {0, 6, 8, 12, 14},
              {0, 3, 6, 8, 12}, {0, 4, 6, 8, 10, 12, 14}, {0, 2, 4, 6, 8, 12}};
    }
    if (stepsPerBar_ == 12)
      return {{0, 3, 6, 9}, {0, 2, 3, 6, 8, 9}, {0, 3, 5, 6, 9, 11}, {0, 6, 8, 9}};
    return {{0, 2, 3, 5}, {0, 1, 2, 3, 5}, {0, 3, 4, 5}, {0, 2, 3, 4, 5}};
  }

  // Writes four bars as a walk along the pitch ladder, resting on chord tones at the beats and
  // moving by small steps between them. Starts are relative to the phrase, while
  // barOffsetForChords says which bars of the song supply the harmony.
  std::vector<Note> Phrase(const std::vector<int>& pitches, int barOffsetForChords, uint64_t salt,
                           uint64_t lastBarSalt = 0) const {
    std::vector<Note> out;
    Rng rng(s_.seed * 7919 + salt);
    // The fourth bar has its own generator. Two calls with the same salt but different lastBarSalt
    // therefore share three identical bars and differ in the ending, as phraseA and phraseA2 do.
    // Zero means the ending follows salt.
    Rng lastRng(s_.seed * 7919 + (lastBarSalt ? lastBarSalt : salt) * 104729);
    const auto rhythms = Rhythms();
    int pos = static_cast<int>(pitches.size()) / 2;
    for (int bar = 0; bar < 4; ++bar) {
      Rng& r = bar == 3 ? lastRng : rng;
      const int chordBar = barOffsetForChords + bar;
      std::vector<int> onsets;
      if (bar == 3) {
        onsets = {0, s_.stepsPerBeat};  // cadence: two notes, the last one long
      } else {
        // Passing the list size as the upper bound relies on Range leaving that bound out, as does
        // the table lookup with 8 below.
        onsets = rhythms[static_cast<size_t>(r.Range(0, static_cast<int>(rhythms.size())))];
      }
      for (size_t i = 0; i < onsets.size(); ++i) {
        const int st = onsets[i];
        const int next = i + 1 < onsets.size() ? onsets[i + 1] : stepsPerBar_;
        const bool strong = st % s_.stepsPerBeat == 0;
        if (strong || (bar == 3 && i + 1 == onsets.size())) {
          // Land on the chord tone nearest to where the line is.
          int best = pos, bestDist = 1000;
          for (int k = 0; k < static_cast<int>(pitches.size()); ++k) {
            if (!InChord(pitches[static_cast<size_t>(k)], chordBar)) continue;
            // Doubling the distance lets the random 1 settle ties without overruling a nearer
            // note: two rungs away scores 4 or 5, three rungs 6 or 7.
            const int dist = std::abs(k - pos) * 2 + (r.Unit() < 0.3f ? 1 : 0);
            if (dist < bestDist) {
              bestDist = dist;
              best = k;
            }
          }
          pos = best;
          // Three times in ten the line leaps two rungs off the chord tone, which keeps it from
          // sounding mechanical. The closing note of the phrase is exempt, so it doesn't get this
          // leap.
          if (r.Unit() < 0.3f && !(bar == 3 && i + 1 == onsets.size()))
            pos += r.Unit() < 0.5f ? -2 : 2;
        } else {
          static const int kMoves[] = {-2, -1, -1, 1, 1, 2, 1, -1};
          // Six of the eight entries move by one rung and two by a pair, with as many up as down,
          // so the line is mostly stepwise and has no drift.
          pos += kMoves[r.Range(0, 8)];
        }
        // Keeps the line one rung inside each end of the ladder. The ladder needs at least three
        // notes, or the lower bound would exceed the upper.
        pos = std::clamp(pos, 1, static_cast<int>(pitches.size()) - 2);
        // The closing note lasts to the end of its bar: starting at step 4 of 16, it holds 12
        // steps. Others sound for 92% of the gap to the next onset, so repeated pitches stay
        // separate.
        const double len =
            (bar == 3 && i + 1 == onsets.size()) ? stepsPerBar_ - st : (next - st) * 0.92;
        out.push_back({static_cast<double>(bar * stepsPerBar_ + st), len,
                       pitches[static_cast<size_t>(pos)], strong ? 0.95f : 0.8f});
      }
    }
    return out;
  }

  const Song& s_;
  int bars_ = 8;
  int stepsPerBar_ = 16;
};

// ---- Mixing
struct Bus {
  // Both sides have the same length and timeline; send holds the signal that feeds the reverb.
  Stereo dry, send;
  explicit Bus(size_t n) : dry(n), send(n) {}
};

// Equal-power panning: the squares of gl and gr add up to gain squared, so a note keeps its
// loudness across the field. In the centre each side gets about 0.71 of the gain. The send level
// scales the already panned signal.
void MixInto(Bus& bus, const Buffer& note, size_t at, float gain, float pan, float send) {
  const float gl = gain * std::sqrt(0.5f * (1.0f - pan)),
              gr = gain * std::sqrt(0.5f * (1.0f + pan));
  // Drops whatever would run past the bus. The inner minimum matters when at lies beyond the end:
  // the unsigned subtraction then gives 0 instead of wrapping.
  const size_t n = std::min(note.size(), bus.dry.size() - std::min(at, bus.dry.size()));
  for (size_t i = 0; i < n; ++i) {
    const float v = note[i];
    bus.dry.l[at + i] += gl * v;
    bus.dry.r[at + i] += gr * v;
    bus.send.l[at + i] += send * gl * v;
    bus.send.r[at + i] += send * gr * v;
  }
}

}  // namespace

std::vector<std::string> MusicNames() {
  std::vector<std::string> names;
  for (const Song& s : Songs()) names.push_back(s.name);
  return names;
}

// Writes all fields of the song on one line, so two songs with different settings give different
// text, within the stream's default float precision. An unknown name gives an empty string.
std::string MusicRecipeText(const std::string& name) {
  const Song* s = FindSong(name);
  if (!s) return {};
  std::ostringstream o;
  o << s->name << ' ' << s->seed << ' ' << s->bpm << ' ' << s->beatsPerBar << '/' << s->stepsPerBeat
    << ' ' << s->swing << ' ' << s->root << ' ' << InstName(s->lead) << s->leadLow << ' '
    << s->leadGain << ' ' << InstName(s->chords) << static_cast<int>(s->comp) << ' ' << s->chordGain
    << ' ' << InstName(s->bass) << static_cast<int>(s->bassStyle) << ' ' << s->bassGain << ' '
    << s->hasArp << InstName(s->arp) << s->arpSteps << ' ' << s->arpGain << ' ' << s->drumGain
    << ' ' << s->reverb << ' ' << s->room << ' ' << s->sevenths;
  for (int v : s->scale) o << ' ' << v;
  o << ' ';
  for (int v : s->melodyScale) o << ' ' << v;
  for (int v : s->progA) o << ' ' << v;
  for (int v : s->progB) o << ' ' << v;
  for (const auto& d : s->drums) o << ' ' << static_cast<int>(d.drum) << d.pattern << d.pan;
  return o.str();
}

Stereo MakeMusic(const std::string& name) {
  const Song* song = FindSong(name);
  if (!song) return Stereo();
  const Song& s = *song;
  const Composer c(s);
  // Kept fractional and multiplied by the absolute step, so rounding never builds up over the
  // loop. At 120 bpm with four steps to a beat a step lasts 0.125 s, and 256 steps make 32 s.
  const double samplesPerStep = kRate * 60.0 / s.bpm / s.stepsPerBeat;
  const auto loopLen = static_cast<size_t>(std::llround(c.totalSteps() * samplesPerStep));
  const auto tail = static_cast<size_t>(kMaxTailSeconds * kRate);
  Bus bus(loopLen + tail);
  // Shared by all notes and hits in playing order, so adding a note to an early part also changes
  // the noise and starting phases of what follows.
  Rng rng(s.seed);
  Buffer note;
  auto at = [&](double step) { return static_cast<size_t>(std::llround(step * samplesPerStep)); };
  auto seconds = [&](double steps) { return static_cast<float>(steps * samplesPerStep / kRate); };

  // Renders one part note by note into the reused scratch buffer, which assign resizes and clears
  // each time.
  auto playPart = [&](Inst inst, const std::vector<Note>& notes, float gain, float pan,
                      float spread, float send) {
    int k = 0;
    for (const Note& n : notes) {
      const float hold = seconds(n.lengthSteps);
      note.assign(NoteSamples(inst, hold), 0.0f);
      RenderVoice(inst, MidiToHz(static_cast<float>(n.midi)), hold, note, rng);
      // Successive notes alternate sides: with pan 0 and a spread of 0.35 they sit at -0.35, 0.35
      // and so on, which widens chords because their notes follow one another in the list.
      const float p = std::clamp(pan + ((k++ % 2) ? spread : -spread), -1.0f, 1.0f);
      MixInto(bus, note, at(n.startStep), gain * n.velocity, p, send);
    }
  };
  playPart(s.lead, c.Melody(), s.leadGain, 0.05f, 0.0f, 0.6f * s.reverb);
  playPart(s.chords, c.Chords(), s.chordGain, 0.0f, 0.35f, 0.8f * s.reverb);
  playPart(s.bass, c.Bass(), s.bassGain, 0.0f, 0.0f, 0.1f * s.reverb);
  if (s.hasArp) playPart(s.arp, c.Arpeggio(), s.arpGain, 0.35f, 0.15f, 1.0f * s.reverb);
  for (size_t i = 0; i < s.drums.size(); ++i) {
    const DrumPart& d = s.drums[i];
    // Low drums send a small fixed amount to the reverb, independent of the song's setting, so the
    // bottom end doesn't blur.
    const bool low = d.drum == Drum::Kick || d.drum == Drum::Doum || d.drum == Drum::Timpani;
    for (const Note& hit : c.DrumHits(d, static_cast<int>(i))) {
      note.assign(DrumSamples(d.drum), 0.0f);
      RenderDrum(d.drum, note, rng);
      MixInto(bus, note, at(hit.startStep), s.drumGain * hit.velocity, d.pan,
              low ? 0.05f : 0.4f * s.reverb);
    }
  }

  // Fold what rings past the end back onto the start: the loop's join is then just the music
  // going on.
  auto fold = [&](Stereo& st) {
    // The second condition keeps a loop shorter than the tail from reading past the bus. Shrinking
    // must wait until after the addition, since it discards the samples being added.
    for (size_t i = 0; i < tail && i < loopLen; ++i) {
      st.l[i] += st.l[loopLen + i];
      st.r[i] += st.r[loopLen + i];
    }
    st.l.resize(loopLen);
    st.r.resize(loopLen);
  };
  fold(bus.dry);
  // The send side needs folding too: the reverb has to hear notes that ring across the join.
  fold(bus.send);

  // The reverb runs over the loop twice and keeps the second pass, so its tail at the start is
  // the tail of the loop's own end.
  Reverb reverb(kRate, s.room, 0.3f);
  Stereo out = std::move(bus.dry);
  for (int pass = 0; pass < 2; ++pass) {
    for (size_t i = 0; i < loopLen; ++i) {
      float wl, wr;
      // The first pass is run only to charge the reverb's internal state; its output is dropped.
      // Skipping the call would leave the start of the loop without the tail of its end.
      reverb.Process(bus.send.l[i], bus.send.r[i], wl, wr);
      if (pass == 1) {
        out.l[i] += wl;
        out.r[i] += wr;
      }
    }
  }

  // Matched loudness; a soft knee keeps the rare peak from clipping without touching the rest.
  NormaliseStereo(out, -21.0f, 6.0f);
  // Samples up to 0.8 pass unchanged. Above that a tanh bends them towards 1 without reaching it
  // in exact arithmetic: 1.2 becomes about 0.993. The curve leaves 0.8 with a slope of 1, so
  // there's no corner at the threshold.
  auto soft = [](float& v) {
    const float t = 0.8f, a = std::fabs(v);
    if (a > t) v = std::copysign(t + (1.0f - t) * std::tanh((a - t) / (1.0f - t)), v);
  };
  for (float& v : out.l) soft(v);
  for (float& v : out.r) soft(v);
  // The knee pulls loud samples down and so alters the level, which is why the same -21 target is
  // applied once more.
  NormaliseStereo(out, -21.0f, -2.0f);
  return out;
}

}  // namespace soundgen
