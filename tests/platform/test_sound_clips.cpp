// The clips the build made: every index of the sound table has one, of a length that fits what
// it is, decodable, unclipped, at matched loudness, and the loops join without a jump.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "content/SoundClips.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "platform/al/AudioFileDecoder.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"

using namespace tb;

namespace {

// These tests compare the loaded sound table with the audio behind it. Each fixture test reloads
// the table into the shared AudioManager, sorts indices into music, calls, voice lines and
// effects, and holds each kind to its own limits. Decoding goes through Get, which runs Decode
// once per index and keeps the samples with the levels measured from them. The manifest test works
// without the fixture and checks that a failed load leaves the table as it was.
struct Decoded {
  std::shared_ptr<engine::AudioClip> clip;
  float peak = 0;       // of 1.0 full scale
  float rmsDb = -120;   // whole clip
  float loudDb = -120;  // loudest 100 ms
};

float Db(double ms) { return ms <= 1e-12 ? -120.0f : static_cast<float>(10.0 * std::log10(ms)); }

// A failed decode is reported but not fatal here: the result comes back with a null clip and the
// -120 dB defaults, so callers must check clip before they touch the samples.
Decoded Decode(const engine::AudioClip& c) {
  Decoded d;
  std::string error;
  d.clip = engine::al::AudioFileDecoder::DecodeFile(c.file, &error);
  if (!d.clip) {
    ADD_FAILURE() << c.name << ": " << error;
    return d;
  }
  const auto& s = d.clip->samples;
  const int ch = d.clip->channels;
  double all = 0, win = 0, best = 0;
  // The window counts interleaved samples, not frames: 100 ms of 44100 Hz stereo is 4410 x 2 =
  // 8820.
  const size_t w = static_cast<size_t>(d.clip->sampleRate / 10) * static_cast<size_t>(ch);
  for (size_t i = 0; i < s.size(); ++i) {
    const double v = s[i] / 32768.0;
    d.peak = std::max(d.peak, static_cast<float>(std::fabs(v)));
    all += v * v;
    win += v * v;
    // Drops the sample that has just left the window, so win is a running sum and the scan stays
    // linear in the clip's length.
    if (i >= w) win -= (s[i - w] / 32768.0) * (s[i - w] / 32768.0);
    best = std::max(best, win);
  }
  d.rmsDb = Db(all / static_cast<double>(std::max<size_t>(1, s.size())));
  // A clip shorter than 100 ms never fills the window, so it is averaged over its own length;
  // dividing by w would make it look too quiet.
  d.loudDb = Db(best / static_cast<double>(std::max<size_t>(1, std::min(w, s.size()))));
  return d;
}

// Relies on the table's order: whatever stands at or after SFX_INGAME_MUSIC1 counts as music, so
// an effect added there would be held to the music's length and stereo checks.
bool IsMusic(int i) {
  return i == AudioManager::SFX_MAINMENU_MUSIC || i >= AudioManager::SFX_INGAME_MUSIC1;
}
// A call's index is the called number itself, 1 to 75.
bool IsCall(int i) { return i >= 1 && i <= 75; }
bool IsVoiceLine(int i) { return i >= AudioManager::SFX_BINGO && i <= AudioManager::SFX_YOU_WON; }

class SoundClipsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Rarevu::Instance().SetDataDirectory(::testing::TempDir());
    audio = &AudioManager::Instance();
    loaded = content::LoadSoundClips(*audio);
  }
  // Decoded once for the whole suite: the music is the slow part.
  static const Decoded& Get(const AudioManager& a, int index) {
    // Keyed by index alone and kept from test to test, so it assumes that every reload puts the
    // same clip at an index. A failed decode is kept too, and its error is reported only once.
    static std::map<int, Decoded> cache;
    auto it = cache.find(index);
    if (it == cache.end())
      it = cache.emplace(index, Decode(*a.AudioClips[static_cast<size_t>(index)])).first;
    return it->second;
  }
  engine::Engine engine;
  AudioManager* audio = nullptr;
  int loaded = 0;
};

TEST_F(SoundClipsTest, EveryIndexHasAClipOfAPlausibleLength) {
  ASSERT_EQ(loaded, AudioManager::SFX_COUNT);
  ASSERT_EQ(audio->AudioClips.size(), static_cast<size_t>(AudioManager::SFX_COUNT));
  for (int i = 0; i < AudioManager::SFX_COUNT; ++i) {
    const auto& c = audio->AudioClips[static_cast<size_t>(i)];
    ASSERT_NE(c, nullptr) << i;
    // An index that matches no kind below keeps these limits. The commas below put both
    // assignments under their one if.
    float lo = 0.03f, hi = 5.0f;  // effects
    if (IsMusic(i)) lo = 30, hi = 60;
    if (IsCall(i)) lo = 0.5f, hi = 2.2f;
    if (IsVoiceLine(i)) lo = 0.25f, hi = 2.5f;
    EXPECT_GE(c->length, lo) << i << " " << c->name;
    EXPECT_LE(c->length, hi) << i << " " << c->name;
  }
  // The names follow the table's order.
  EXPECT_EQ(audio->AudioClips[0]->name, "SFX_MAINMENU_MUSIC");
  EXPECT_EQ(audio->AudioClips[7]->name, "B7");
  EXPECT_EQ(audio->AudioClips[42]->name, "N42");
  EXPECT_EQ(audio->AudioClips[75]->name, "O75");
  EXPECT_EQ(audio->AudioClips[AudioManager::SFX_BINGO]->name, "SFX_BINGO");
  EXPECT_EQ(audio->AudioClips[AudioManager::SFX_BUTTON_PRESS]->name, "SFX_BUTTON_PRESS");
  EXPECT_EQ(audio->AudioClips[AudioManager::SFX_INGAME_MUSIC4C]->name, "SFX_INGAME_MUSIC4C");
}

TEST_F(SoundClipsTest, EveryClipDecodesToItsLengthUnclippedAndAudible) {
  ASSERT_EQ(loaded, AudioManager::SFX_COUNT);
  for (int i = 0; i < AudioManager::SFX_COUNT; ++i) {
    const auto& c = *audio->AudioClips[static_cast<size_t>(i)];
    const Decoded& d = Get(*audio, i);
    ASSERT_NE(d.clip, nullptr) << c.name;
    // The length the timing uses is the length that sounds.
    EXPECT_NEAR(d.clip->length, c.length, 1.0f / static_cast<float>(d.clip->sampleRate)) << c.name;
    EXPECT_EQ(d.clip->channels, IsMusic(i) ? 2 : 1) << c.name;
    EXPECT_LT(d.peak, 0.95f) << c.name;
    // Uses the loudest 100 ms because silence drags down the whole-clip level: a 100 ms burst at
    // -30 dB in an otherwise silent 2 s clip averages about -43 dB.
    EXPECT_GT(d.loudDb, -40.0f) << c.name;
  }
}

TEST_F(SoundClipsTest, LoudnessIsMatchedAndVoicesStandAboveTheMusic) {
  ASSERT_EQ(loaded, AudioManager::SFX_COUNT);
  std::vector<float> music, calls;
  for (int i = 0; i < AudioManager::SFX_COUNT; ++i) {
    // Music is measured over the whole track, calls by their loudest 100 ms, so pauses around a
    // spoken number do not count against it.
    if (IsMusic(i)) music.push_back(Get(*audio, i).rmsDb);
    if (IsCall(i)) calls.push_back(Get(*audio, i).loudDb);
  }
  const auto [mlo, mhi] = std::minmax_element(music.begin(), music.end());
  const auto [clo, chi] = std::minmax_element(calls.begin(), calls.end());
  EXPECT_LT(*mhi - *mlo, 2.0f) << "music tracks differ in loudness";
  EXPECT_LT(*chi - *clo, 3.0f) << "calls differ in loudness";
  // Music plays at MUSIC_VOLUME; the quietest call must still be well above the loudest track.
  const float musicInGame = *mhi + 20.0f * std::log10(AudioManager::MUSIC_VOLUME);
  // The volume scales amplitude, hence the factor 20 above. At a volume of 0.5, a track at -18 dB
  // would play at about -24 dB, and the quietest call would have to be above -16 dB.
  EXPECT_GT(*clo - musicInGame, 8.0f);
}

TEST_F(SoundClipsTest, LoopsJoinWithoutAJump) {
  ASSERT_EQ(loaded, AudioManager::SFX_COUNT);
  std::vector<int> loops = {AudioManager::SFX_POWERUP_PULSE, AudioManager::SFX_FIRE_CARDS,
                            AudioManager::SFX_GOLD_MINE_RUN1, AudioManager::SFX_GOLD_MINE_RUN2};
  for (int i = 0; i < AudioManager::SFX_COUNT; ++i) {
    if (IsMusic(i)) loops.push_back(i);
  }
  for (int i : loops) {
    const Decoded& d = Get(*audio, i);
    ASSERT_NE(d.clip, nullptr);
    const auto& s = d.clip->samples;
    const int ch = d.clip->channels;
    const size_t frames = s.size() / static_cast<size_t>(ch);
    for (int c = 0; c < ch; ++c) {
      // The step from the last sample to the first, against the steps inside the clip.
      std::vector<int> steps;
      steps.reserve(frames);
      for (size_t f = 1; f < frames; ++f) {
        steps.push_back(std::abs(s[f * static_cast<size_t>(ch) + static_cast<size_t>(c)] -
                                 s[(f - 1) * static_cast<size_t>(ch) + static_cast<size_t>(c)]));
      }
      // Only the element at this index is put in its sorted place, which is cheaper than a full
      // sort; the read below must use the same index. With 1000 steps it is 990, so at most nine
      // steps are larger.
      std::nth_element(steps.begin(),
                       steps.begin() + static_cast<std::ptrdiff_t>(steps.size() * 99 / 100),
                       steps.end());
      const int p99 = steps[steps.size() * 99 / 100];
      const int join = std::abs(s[static_cast<size_t>(c)] -
                                s[(frames - 1) * static_cast<size_t>(ch) + static_cast<size_t>(c)]);
      // The floor of 64, about 0.2% of full scale, keeps very smooth clips from failing on a tiny
      // step: with a p99 of 20 a join of 50 passes, while with a p99 of 900 a join of 1200 fails.
      EXPECT_LE(join, std::max(p99, 64)) << d.clip->name << " channel " << c;
    }
  }
}

TEST_F(SoundClipsTest, EachCallIsItsOwnClip) {
  ASSERT_EQ(loaded, AudioManager::SFX_COUNT);
  // Neighbouring numbers must not be the same recording (a table shifted by one would be).
  for (int n = 1; n < 75; ++n) {
    // Both references are held at once; std::map keeps the first valid when fetching the second
    // inserts an entry.
    const Decoded& a = Get(*audio, n);
    const Decoded& b = Get(*audio, n + 1);
    ASSERT_TRUE(a.clip && b.clip);
    EXPECT_NE(a.clip->samples, b.clip->samples) << n;
  }
}

TEST(SoundClipManifest, DamagedOrMissingManifestLoadsNothing) {
  engine::Engine engine;
  Rarevu::Instance().SetDataDirectory(::testing::TempDir());
  AudioManager& audio = AudioManager::Instance();
  const auto dir = std::filesystem::path(::testing::TempDir()) / "damaged-sounds";
  std::filesystem::create_directories(dir);
  // A marker clip: it must still be the table's only entry after all the failed loads.
  audio.AudioClips = {engine::AudioClip::Silent("kept", 1)};
  engine::ScopedLogCapture log;
  EXPECT_EQ(content::LoadSoundClips(audio, dir / "none"), 0);
  EXPECT_TRUE(log.Contains("no clip manifest"));
  // In turn: a fifth field that is no number, a file path that climbs out of the folder, a
  // negative index, and a zero in the sixth field.
  for (const char* line :
       {"7\tB7\tcall\t007.wav\tx\t22050\t1", "7\tB7\tcall\t../../etc/passwd\t10\t22050\t1",
        "-1\tB7\tcall\t007.wav\t10\t22050\t1", "7\tB7\tcall\t007.wav\t10\t0\t1"}) {
    {
      // The inner block closes the file, and so flushes it, before the loader reads it.
      std::ofstream f(dir / "clips.txt", std::ios::trunc);
      // A well-formed entry comes first, so a result of 0 shows that one bad line rejects the
      // whole manifest.
      f << "0\tSFX_MAINMENU_MUSIC\tmusic\t000.ogg\t100\t44100\t2\n" << line << "\n";
    }
    EXPECT_EQ(content::LoadSoundClips(audio, dir), 0) << line;
    EXPECT_TRUE(log.Contains("damaged")) << line;
  }
  ASSERT_EQ(audio.AudioClips.size(), 1u);
  EXPECT_EQ(audio.AudioClips[0]->name, "kept");
}

}  // namespace
