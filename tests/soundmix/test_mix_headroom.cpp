// A busy moment rendered through OpenAL Soft's wave writer (float samples, no limiter): the mix
// stays under -1 dBFS however many sounds start at once, and a single sound is not turned down.
// Its own program: OpenAL Soft reads its settings once per process.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/Audio.h"
#include "platform/al/OpenALBackend.h"

namespace fs = std::filesystem;
using engine::AudioClip;

namespace {

constexpr int kRate = 44100;
const float kMinus1dBFS = std::pow(10.0f, -1.0f / 20.0f);

// A square wave: every copy started in the same mix adds up in phase, and so does any overlap
// of its flat tops with another's.
std::shared_ptr<AudioClip> Square(const char* name, float amplitude, float hz, int channels) {
  std::vector<int16_t> s;
  const int frames = kRate;  // one second
  const int half = static_cast<int>(static_cast<float>(kRate) / hz / 2);
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(((i / half) % 2 ? -1.0f : 1.0f) * amplitude * 32767.0f);
    for (int c = 0; c < channels; ++c) s.push_back(v);
  }
  return AudioClip::FromPcm(name, kRate, channels, std::move(s));
}

// The loudest sample of the writer's float file, any channel.
float PeakOf(const fs::path& wav, size_t* frames) {
  std::ifstream in(wav, std::ios::binary);
  const std::string b((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  *frames = 0;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const size_t size = u32(at + 4);
    if (id == "data") {
      float peak = 0;
      const size_t begin = at + 8;
      const size_t count = (b.size() - begin) / 4;
      for (size_t i = 0; i < count; ++i) {
        float v;
        std::memcpy(&v, b.data() + begin + i * 4, 4);
        peak = std::max(peak, std::fabs(v));
      }
      *frames = count / 2;
      return peak;
    }
    at += 8 + size + (size & 1);
  }
  return -1;
}

struct Moment {
  const char* what;
  // channel -> clip (the same clip on several channels: copies started together)
  std::vector<std::shared_ptr<AudioClip>> clips;
  float volume;
  float atLeast;  // still heard at about this level
};

TEST(MixHeadroom, ABusyMomentNeverReachesFullScale) {
  const fs::path dir = fs::path(::testing::TempDir()) / "mix-headroom";
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path wav = dir / "mix.wav", conf = dir / "alsoft.conf";
  {
    std::ofstream c(conf);
    c << "[general]\ndrivers = wave\nfrequency = " << kRate
      << "\nchannels = stereo\nsample-type = float32\n[wave]\nfile = " << wav.string() << "\n";
  }
  setenv("ALSOFT_CONF", conf.c_str(), 1);
  setenv("ALSOFT_DRIVERS", "wave", 1);

  const auto cart = Square("cart", 0.5f, 110, 1);
  const auto music = Square("music", 0.56f, 55, 2);
  const auto voice = Square("voice", 0.56f, 220, 1);
  const auto chime = Square("chime", 0.5f, 330, 1);
  const auto alone = Square("alone", 0.7f, 110, 2);
  const Moment moments[] = {
      // The gold mine: seven carts' rumble starting in one frame, over the music.
      {"seven copies at once", {cart, cart, cart, cart, cart, cart, cart, music}, 1.0f, 0.3f},
      {"many different sounds", {music, voice, chime, cart}, 1.0f, 0.3f},
      // One loud sound by itself is played as it is.
      {"one sound alone", {alone}, 1.0f, 0.69f},
  };
  for (const Moment& m : moments) {
    {
      auto backend = engine::al::OpenALBackend::Create();
      ASSERT_NE(backend, nullptr) << "OpenAL Soft's wave writer did not open";
      // Each clip's samples go to OpenAL first, so the sounds then start in the same mix.
      for (const auto& clip : m.clips) {
        backend->Start(100, *clip, false, 1.0f, 0.0f);
        backend->Stop(100);
      }
      int channel = 0;
      for (const auto& clip : m.clips) backend->Start(channel++, *clip, false, 1.0f, m.volume);
      std::this_thread::sleep_for(std::chrono::milliseconds(400));
      EXPECT_LE(backend->masterGain(), 1.0f);
    }  // closing the device completes the file
    size_t frames = 0;
    const float peak = PeakOf(wav, &frames);
    ASSERT_GT(frames, static_cast<size_t>(kRate / 20)) << m.what << ": too little was mixed";
    EXPECT_LT(peak, kMinus1dBFS) << m.what;
    EXPECT_GT(peak, m.atLeast) << m.what;
  }
}

}  // namespace
