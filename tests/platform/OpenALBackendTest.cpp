// The OpenAL sound backend and the clip decoders. Machines without an audio device (CI) only
// check that creation fails cleanly; the rest runs everywhere.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WavDecoder.h"
#include "platform/al/AudioFileDecoder.h"
#include "platform/al/OggVorbisDecoder.h"
#include "platform/al/OpenALBackend.h"

namespace engine::al {
namespace {

// A 440 Hz sine at about a tenth of full 16-bit scale. The frame count is cut to a whole number:
// 0.05 s at 22050 Hz is 1102.5, so 1102 frames. Samples are interleaved, with the same value in
// each channel.
std::shared_ptr<AudioClip> Beep(float seconds, int channels = 1) {
  const int rate = 22050;
  const int frames = static_cast<int>(seconds * static_cast<float>(rate));
  std::vector<int16_t> s(static_cast<size_t>(frames * channels));
  for (int i = 0; i < frames; ++i) {
    const auto v = static_cast<int16_t>(
        3000.0 * std::sin(2.0 * 3.14159265 * 440.0 * i / static_cast<double>(rate)));
    for (int c = 0; c < channels; ++c) s[static_cast<size_t>(i * channels + c)] = v;
  }
  return AudioClip::FromPcm("beep", rate, channels, std::move(s));
}

TEST(OpenALBackend, CreationEitherWorksOrFailsCleanly) {
  // The log is captured before Create so that the reason for a missing device can be checked
  // before the test skips itself.
  ScopedLogCapture log;
  std::unique_ptr<OpenALBackend> backend = OpenALBackend::Create();
  if (!backend) {
    EXPECT_TRUE(log.Contains("no audio device") || log.Contains("OpenAL context"));
    EXPECT_EQ(CreateOpenALBackend(), nullptr);
    GTEST_SKIP() << "no audio device here";
  }
  // Every call on a real device, including odd ones, stays safe.
  auto mono = Beep(0.05f), stereo = Beep(0.05f, 2);
  auto silent = AudioClip::Silent("timing", 1.0f);
  backend->Start(0, *mono, false, 1.0f, 0.0f);
  backend->Start(1, *stereo, true, 1.5f, 0.0f);
  backend->Start(AudioSystem::kMusicChannel, *silent, true, 1.0f, 0.0f);
  // One source for each channel that has played, the silent clip's included.
  EXPECT_EQ(backend->sourceCount(), 3);
  backend->Pause(1);
  backend->SetPitch(1, 0.0f);
  backend->Resume(1);
  backend->SetPitch(1, 2.0f);
  // Far above full volume; the backend has to cope with it.
  backend->SetVolume(1, 7.0f);
  backend->Start(0, *mono, false, 1.0f, 0.0f);  // the clip's buffer is reused
  backend->Stop(0);
  backend->Stop(1);
  backend->Stop(42);  // never played
  backend->Pause(43);
  // Stopping keeps a channel's source for the next clip, and calls on channels that never played
  // create none: still channels 0, 1 and the music channel.
  EXPECT_EQ(backend->sourceCount(), 3);
  EXPECT_NE(mono->backendData, nullptr);
  // The clip outlives the backend: its buffer goes with the clip.
  backend.reset();
  // Frees the clip after its backend has gone, so releasing the buffer must not depend on the
  // backend object.
  mono.reset();
}

// Pause and a pitch of 0 are separate holds on a source. Resume lifts only the first and a pitch
// above 0 only the second, so sound returns when neither is left. Stop ends the clip, and Resume
// cannot bring it back.
TEST(OpenALBackend, PauseAndAZeroPitchHoldTheSourceUntilBothAreLifted) {
  auto backend = OpenALBackend::Create();
  if (!backend) GTEST_SKIP() << "no audio device here";
  auto clip = Beep(0.05f);
  backend->Start(3, *clip, true, 1.0f, 0.0f);
  EXPECT_TRUE(backend->IsSounding(3));
  backend->Pause(3);
  EXPECT_FALSE(backend->IsSounding(3));
  backend->SetPitch(3, 0.0f);
  backend->Resume(3);
  EXPECT_FALSE(backend->IsSounding(3));  // still held by the pitch
  backend->SetPitch(3, 1.0f);
  EXPECT_TRUE(backend->IsSounding(3));
  backend->Stop(3);
  EXPECT_FALSE(backend->IsSounding(3));
  backend->Resume(3);  // a stopped clip does not come back
  EXPECT_FALSE(backend->IsSounding(3));
  backend->Start(4, *clip, true, 0.0f, 0.0f);  // starting at pitch 0 waits for a pitch
  EXPECT_FALSE(backend->IsSounding(4));
  backend->SetPitch(4, 0.5f);
  EXPECT_TRUE(backend->IsSounding(4));
  // The clip is a temporary that dies at the end of this statement, while the channel it replaced
  // was still looping.
  backend->Start(4, *AudioClip::Silent("quiet", 1.0f), false, 1.0f, 1.0f);
  EXPECT_FALSE(backend->IsSounding(4));  // a timing-only clip replaces it with silence
}

TEST(OpenALBackend, DrivesTheEngineChannelsWhenAvailable) {
  engine::Engine e;
  auto backend = CreateOpenALBackend();
  if (!backend) GTEST_SKIP() << "no audio device here";
  e.audio().SetBackend(std::move(backend));
  AudioChannel& ch = e.audio().CreateChannel();
  // Volume 0 keeps the test inaudible without affecting when the clip ends.
  ch.SetVolume(0.0f);
  ch.Play(Beep(0.1f));
  // The 0.1 s clip must outlast 3 frames and be over by 13. At 60 frames a second it ends after
  // about 6.
  e.RunFrames(3);
  EXPECT_TRUE(ch.isPlaying());
  e.RunFrames(10);
  EXPECT_FALSE(ch.isPlaying());  // timing stays the engine's
  // Takes the backend away from the engine while both are still whole.
  e.audio().SetBackend(nullptr);
}

TEST(OggVorbisDecoder, RefusesWhatIsNotAVorbisStream) {
  std::vector<uint8_t> random(4096);
  // A fixed start value makes the same bytes on each run, so a failure can be repeated. The top
  // byte is used because the low bits of such a generator vary least.
  uint32_t x = 12345;
  for (auto& b : random) {
    x = x * 1664525u + 1013904223u;
    b = static_cast<uint8_t>(x >> 24);
  }
  std::vector<uint8_t> oggHeaderThenJunk = random;
  oggHeaderThenJunk[0] = 'O';
  oggHeaderThenJunk[1] = 'g';
  oggHeaderThenJunk[2] = 'g';
  oggHeaderThenJunk[3] = 'S';
  oggHeaderThenJunk[4] = 0;     // stream structure version
  oggHeaderThenJunk[5] = 0x02;  // beginning of stream
  // From nothing at all, through a cut-off and a bare signature, to junk behind a plausible page
  // start. The last case stops after 27 bytes, the fixed part of an Ogg page header.
  const std::vector<uint8_t> cases[] = {
      {},
      {'O', 'g', 'g'},
      {'O', 'g', 'g', 'S'},
      random,
      oggHeaderThenJunk,
      std::vector<uint8_t>(oggHeaderThenJunk.begin(), oggHeaderThenJunk.begin() + 27),
  };
  for (const auto& bytes : cases) {
    std::string error;
    EXPECT_EQ(OggVorbisDecoder::Decode(bytes, "bad", &error), nullptr) << bytes.size();
    EXPECT_FALSE(error.empty());
  }
  // LooksLikeOgg is only a quick look at the start: it accepts the same bytes that Decode has just
  // refused.
  EXPECT_TRUE(OggVorbisDecoder::LooksLikeOgg(oggHeaderThenJunk));
  EXPECT_FALSE(OggVorbisDecoder::LooksLikeOgg(random));
}

TEST(AudioFileDecoder, ChoosesTheDecoderByContent) {
  // A round trip through the WAV encoder must return the samples unchanged. The length is compared
  // loosely because 0.25 s is cut to 5512 frames, about 0.24998 s.
  const auto clip = Beep(0.25f, 2);
  const std::vector<uint8_t> wav = WavDecoder::Encode(*clip);
  ASSERT_FALSE(wav.empty());
  std::string error;
  const auto back = AudioFileDecoder::Decode(wav, "beep", &error);
  ASSERT_NE(back, nullptr) << error;
  EXPECT_EQ(back->channels, 2);
  EXPECT_EQ(back->sampleRate, 22050);
  EXPECT_EQ(back->samples, clip->samples);
  EXPECT_NEAR(back->length, 0.25f, 1e-3f);

  // A WAV named .ogg is still a WAV; garbage is refused either way.
  const auto dir = std::filesystem::temp_directory_path() / "tb_al_test";
  std::filesystem::create_directories(dir);
  {
    // The unnamed streams close at the end of their statements, so both files are complete before
    // they are decoded.
    std::ofstream(dir / "misnamed.ogg", std::ios::binary)
        .write(reinterpret_cast<const char*>(wav.data()), static_cast<std::streamsize>(wav.size()));
    std::ofstream(dir / "junk.wav", std::ios::binary) << "definitely not sound";
  }
  const auto misnamed = AudioFileDecoder::DecodeFile(dir / "misnamed.ogg", &error);
  ASSERT_NE(misnamed, nullptr) << error;
  // The clip is named after the file without its extension.
  EXPECT_EQ(misnamed->name, "misnamed");
  EXPECT_EQ(AudioFileDecoder::DecodeFile(dir / "junk.wav", &error), nullptr);
  // The error names the file, so a bad sound can be found among many.
  EXPECT_NE(error.find("junk.wav"), std::string::npos);
  EXPECT_EQ(AudioFileDecoder::DecodeFile(dir / "missing.ogg", &error), nullptr);
  // Called directly, the Ogg decoder does not fall back to WAV; only AudioFileDecoder chooses
  // between formats.
  EXPECT_EQ(OggVorbisDecoder::DecodeFile(dir / "misnamed.ogg", &error), nullptr);
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace engine::al
