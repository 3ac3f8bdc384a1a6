// A recorded round: the game's real sound output, through OpenAL Soft's wave-file writer, while
// the bot plays a seeded round with music and effects off. Each called number must be heard as
// its own clip when it is called; nothing may be heard where the switches are off; turning the
// voice off silences the next calls and turning the music on starts it at once.
//
// The writer runs in real time, so the round is paced to the device's own clock (the samples
// it has mixed) while anything sounds and runs ahead while all is quiet (the intro's long
// silences). Every time here is on that clock, which is the recording's: a loaded machine that
// stalls the mixer or the whole process does not put the two out of step, as the wall clock
// would.

#include <AL/alc.h>
#include <AL/alext.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "content/GameScene.h"
#include "content/Scenes.h"
#include "engine/Camera.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "platform/al/AudioFileDecoder.h"
#include "platform/al/OpenALBackend.h"
#include "root/Rarevu.h"
#include "round/AudioManager.h"
#include "round/GameController.h"
#include "round/GamePlayState.h"
#include "round/RoundIntroState.h"

using namespace tb;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kRate = 44100;
constexpr float kSilence = 1e-3f;  // -60 dBFS

struct Heard {
  double at;  // the recording's position, in seconds
  int clip;   // index in the sound table
  float length;
};

struct Call {
  double at;
  int number;
  bool voiceOn;
};

// The wave writer's file (16-bit or float samples), mixed down to mono.
std::vector<float> ReadRecording(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(b[at]) |
                                 (static_cast<unsigned char>(b[at + 1]) << 8));
  };
  auto u32 = [&](size_t at) { return u16(at) | (u16(at + 2) << 16); };
  std::vector<float> out;
  if (b.size() < 44 || b.compare(0, 4, "RIFF") != 0) return out;
  size_t at = 12;
  unsigned channels = 0, bits = 0, format = 0;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const size_t size = u32(at + 4);
    if (id == "fmt ") {
      format = u16(at + 8);
      channels = u16(at + 10);
      bits = u16(at + 22);
      if (format == 0xFFFE && size >= 40) format = u16(at + 8 + 24);  // the sub-format
    } else if (id == "data") {
      const size_t begin = at + 8;
      // The writer fills the sizes in when it closes; read to the end either way.
      const size_t bytes = b.size() - begin;
      const size_t frameBytes = channels * bits / 8;
      if (channels == 0 || frameBytes == 0) return out;
      const size_t frames = bytes / frameBytes;
      out.resize(frames);
      for (size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (unsigned c = 0; c < channels; ++c) {
          const size_t p = begin + f * frameBytes + c * bits / 8;
          if (bits == 16) {
            sum += static_cast<float>(static_cast<int16_t>(u16(p))) / 32768.0f;
          } else if (bits == 32 && format == 3) {
            const uint32_t w = u32(p);
            float v;
            std::memcpy(&v, &w, 4);
            sum += v;
          }
        }
        out[f] = sum / static_cast<float>(channels);
      }
      return out;
    }
    at += 8 + size + (size & 1);
  }
  return out;
}

// Down to a quarter of the rate (a box filter is enough to compare voices).
std::vector<float> Quarter(const std::vector<float>& x, int factor) {
  std::vector<float> y(x.size() / static_cast<size_t>(factor));
  for (size_t i = 0; i < y.size(); ++i) {
    float s = 0;
    for (int k = 0; k < factor; ++k)
      s += x[i * static_cast<size_t>(factor) + static_cast<size_t>(k)];
    y[i] = s / static_cast<float>(factor);
  }
  return y;
}

// The clip's samples at kRate / 4, mono.
std::vector<float> ClipAtQuarterRate(const engine::AudioClip& clip) {
  std::string error;
  auto d = engine::al::AudioFileDecoder::DecodeFile(clip.file, &error);
  EXPECT_NE(d, nullptr) << error;
  if (!d) return {};
  std::vector<float> mono(static_cast<size_t>(d->frameCount()));
  for (size_t i = 0; i < mono.size(); ++i) {
    float s = 0;
    for (int c = 0; c < d->channels; ++c)
      s += d->samples[i * static_cast<size_t>(d->channels) + static_cast<size_t>(c)];
    mono[i] = s / (32768.0f * static_cast<float>(d->channels));
  }
  return Quarter(mono, d->sampleRate / (kRate / 4));
}

// Best normalised correlation of `ref` against `rec` starting between `from` and `to` (samples).
double BestMatch(const std::vector<float>& rec, const std::vector<float>& ref, long from, long to) {
  double refEnergy = 0;
  for (float v : ref) refEnergy += static_cast<double>(v) * v;
  double best = 0;
  for (long lag = std::max(0L, from); lag <= to; ++lag) {
    if (static_cast<size_t>(lag) + ref.size() > rec.size()) break;
    double dot = 0, e = 0;
    for (size_t i = 0; i < ref.size(); ++i) {
      const double r = rec[static_cast<size_t>(lag) + i];
      dot += r * ref[i];
      e += r * r;
    }
    if (e > 0 && refEnergy > 0) best = std::max(best, dot / std::sqrt(e * refEnergy));
  }
  return best;
}

// Seconds of output the current context's device has mixed (the writer's file position), or a
// negative value when the device cannot tell.
double MixedSeconds() {
  ALCcontext* context = alcGetCurrentContext();
  ALCdevice* device = context ? alcGetContextsDevice(context) : nullptr;
  if (!device || !alcIsExtensionPresent(device, "ALC_SOFT_device_clock")) return -1;
  const auto get =
      reinterpret_cast<LPALCGETINTEGER64VSOFT>(alcGetProcAddress(device, "alcGetInteger64vSOFT"));
  ALCint64SOFT ns = 0;
  if (!get) return -1;
  get(device, ALC_DEVICE_CLOCK_SOFT, 1, &ns);
  return static_cast<double>(ns) * 1e-9;
}

float PeakBetween(const std::vector<float>& rec, double a, double b) {
  float p = 0;
  const auto i0 = static_cast<size_t>(std::max(0.0, a) * kRate);
  const auto i1 = std::min(rec.size(), static_cast<size_t>(std::max(0.0, b) * kRate));
  for (size_t i = i0; i < i1; ++i) p = std::max(p, std::fabs(rec[i]));
  return p;
}

TEST(RecordedRun, CallsAreSpokenWhenCalledAndSwitchedOffSoundIsSilent) {
  const fs::path dir = fs::path(::testing::TempDir()) / "recorded-run";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path wav = dir / "run.wav", conf = dir / "alsoft.conf";
  {
    std::ofstream c(conf);
    c << "[general]\ndrivers = wave\nfrequency = " << kRate << "\nchannels = stereo\n"
      << "[wave]\nfile = " << wav.string() << "\n";
  }
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);

  std::vector<Heard> heard;
  std::vector<Call> calls;
  double voiceOffAt = -1, musicOnAt = -1;
  std::vector<std::shared_ptr<const engine::AudioClip>> clips;
  {
    engine::Random::InitState(20261224);
    engine::Engine engine;
    auto backend = engine::al::CreateOpenALBackend();
    ASSERT_NE(backend, nullptr) << "OpenAL Soft's wave writer did not open";
    ASSERT_GE(MixedSeconds(), 0) << "the device has no clock";
    auto now = [] { return MixedSeconds(); };
    // Waits for the mixer to reach `at`; false when it stalls for good (the limit only bounds a
    // hang: a loaded machine may hold the mixer back for long).
    auto mixedUpTo = [&](double at) {
      const auto giveUp = Clock::now() + std::chrono::seconds(60);
      for (double m = now(); m < at; m = now()) {
        if (Clock::now() > giveUp) return false;
        std::this_thread::sleep_for(std::chrono::duration<double>(std::min(at - m, 0.005)));
      }
      return true;
    };
    engine.audio().SetBackend(std::move(backend));

    auto script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    content::RegisterScenes();
    content::CreatePersistentObjects();
    Rarevu& root = Rarevu::Instance();
    root.SetDataDirectory(dir.string());
    root.GameData().MusicOn = false;
    root.GameData().AudioOn = false;
    root.GameData().VoiceOn = true;
    root.PushSoundSwitches();
    root.CurrentRoom = eRoom::SunnyDay;
    RoundIntroState::CardCount = 3;
    content::SetAutoPlay(script, [](const RoundSummary&) {});
    AudioManager& audio = AudioManager::Instance();
    clips = audio.AudioClips;
    ASSERT_EQ(clips.size(), static_cast<size_t>(AudioManager::SFX_COUNT));
    engine::SceneManager::LoadScene("Game");

    auto play = [] {
      engine::Camera* cam = engine::Camera::Main();
      GameController* gc = cam ? cam->gameObject().GetComponent<GameController>() : nullptr;
      return gc ? gc->GetGamePlayState() : nullptr;
    };
    auto indexOf = [&](const std::shared_ptr<const engine::AudioClip>& c) {
      for (size_t i = 0; i < clips.size(); ++i) {
        if (clips[i] == c) return static_cast<int>(i);
      }
      return -1;
    };
    const float dt = engine.headlessFrameTime();
    double paced = 0;  // game time that has to line up with the clock
    std::vector<const engine::AudioClip*> sounding;
    int lastCalled = 0;
    for (int frame = 0; frame < 60 * 120; ++frame) {
      engine.Step(dt);
      // What sounds now, and what has just started.
      bool busy = engine.audio().music().isPlaying();
      const int n = engine.audio().channelCount();
      sounding.resize(static_cast<size_t>(n) + 1, nullptr);
      for (int i = -1; i < n; ++i) {
        const engine::AudioChannel& ch =
            i < 0 ? engine.audio().music() : *engine.audio().channel(i);
        busy = busy || ch.isPlaying();
        const engine::AudioClip* c = ch.isSounding() ? ch.clip().get() : nullptr;
        auto& was = sounding[static_cast<size_t>(i + 1)];
        if (c && c != was) heard.push_back({now(), indexOf(ch.clip()), c->length});
        was = c;
      }
      if (GamePlayState* p = play(); p && p->CalledNumber > 0 && p->CalledNumber != lastCalled) {
        lastCalled = p->CalledNumber;
        calls.push_back({now(), lastCalled, root.IsVoiceOn()});
        if (calls.size() == 4) {
          // Four calls heard: the voice goes off while the round goes on.
          root.ToggleVoice();
          voiceOffAt = now();
        }
      }
      if (voiceOffAt > 0 && musicOnAt < 0 && calls.size() >= 6 && now() > voiceOffAt + 3.0) {
        root.ToggleMusic();
        musicOnAt = now();
      }
      if (musicOnAt > 0 && now() > musicOnAt + 1.5) break;
      // Real time while anything sounds or waits to; ahead of it while all is quiet.
      paced += dt;
      // From the voice switch on it is all real time, so the silence after it lasts.
      if (busy || voiceOffAt > 0) {
        ASSERT_TRUE(mixedUpTo(paced)) << "the mixer stopped at " << now() << " s";
      } else {
        paced = now();
      }
    }
    ASSERT_GT(musicOnAt, 0) << "the round did not reach six calls";
    engine.audio().SetBackend(nullptr);
  }
  // The clips (and their buffers) are gone with the engine; the writer has closed the file.
  const std::vector<float> rec = ReadRecording(wav);
  ASSERT_GT(rec.size(), static_cast<size_t>(kRate * 5)) << "nothing was recorded";
  const std::vector<float> rec4 = Quarter(rec, 4);

  int spoken = 0;
  auto callClip = [&](int number) -> const engine::AudioClip& {
    return *clips[static_cast<size_t>(AudioManager::SFX_BINGO_NUMBERS_START + number - 1)];
  };
  for (const Call& c : calls) {
    const int index = AudioManager::SFX_BINGO_NUMBERS_START + c.number - 1;
    const auto started = std::find_if(heard.begin(), heard.end(), [&](const Heard& h) {
      return h.clip == index && std::fabs(h.at - c.at) < 0.05;
    });
    if (!c.voiceOn) {
      EXPECT_EQ(started, heard.end()) << "call " << c.number << " was spoken with the voice off";
      continue;
    }
    ASSERT_NE(started, heard.end()) << "call " << c.number << " was not spoken when called";
    // The recording holds the call's own clip right there: it fits better than the clips of
    // the numbers a shifted or mixed-up table would play. Quick calls overlap (the bot daubs
    // fast), so the fit is judged against those rivals rather than on its own.
    const long from = static_cast<long>((c.at - 0.06) * kRate / 4);
    const long to = static_cast<long>((c.at + 0.12) * kRate / 4);
    const double match = BestMatch(rec4, ClipAtQuarterRate(callClip(c.number)), from, to);
    EXPECT_GT(match, 0.45) << "call " << c.number << " at " << c.at << " s";
    for (int d : {-15, -2, -1, 1, 2, 15}) {
      const int rival = (c.number - 1 + d + 75) % 75 + 1;
      const double r = BestMatch(rec4, ClipAtQuarterRate(callClip(rival)), from, to);
      EXPECT_GT(match, r + 0.05) << "call " << c.number << " at " << c.at << " s sounds like "
                                 << rival;
    }
    ++spoken;
  }
  EXPECT_EQ(spoken, 4);

  // With the effects and the music off only voices sound: silence between them, and after the
  // voice was turned off until the music was turned on.
  std::vector<std::pair<double, double>> voiced;
  for (const Heard& h : heard) voiced.push_back({h.at - 0.05, h.at + h.length + 0.1});
  std::sort(voiced.begin(), voiced.end());
  double quietFrom = 0.1, quietChecked = 0;
  voiced.push_back({musicOnAt, musicOnAt});
  for (const auto& [a, b] : voiced) {
    const double until = std::min(a, musicOnAt);
    if (until > quietFrom + 0.02) {
      EXPECT_LT(PeakBetween(rec, quietFrom, until), kSilence)
          << "between " << quietFrom << " and " << until << " s";
      quietChecked += until - quietFrom;
    }
    quietFrom = std::max(quietFrom, b);
  }
  EXPECT_GT(quietChecked, 1.0);
  // Nothing but voices (and the music once it was turned on) was heard at all.
  for (const Heard& h : heard) {
    const bool voice = (h.clip >= 1 && h.clip <= 75) ||
                       (h.clip >= AudioManager::SFX_BINGO && h.clip <= AudioManager::SFX_YOU_WON);
    const bool music = h.at >= musicOnAt - 0.05 && h.clip == AudioManager::SFX_INGAME_MUSIC1;
    EXPECT_TRUE(voice || music) << "clip " << h.clip << " sounded at " << h.at << " s";
  }
  // The music starts the moment it is turned on, with the room's track chosen while it was off.
  const auto musicStart = std::find_if(heard.begin(), heard.end(), [](const Heard& h) {
    return h.clip == AudioManager::SFX_INGAME_MUSIC1;
  });
  ASSERT_NE(musicStart, heard.end());
  EXPECT_LT(musicStart->at - musicOnAt, 0.1);
  EXPECT_GT(PeakBetween(rec, musicOnAt + 0.2, musicOnAt + 1.4), 0.02);
}

}  // namespace
