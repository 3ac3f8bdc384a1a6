/*
 * Checks channel timing and backend calls of the audio system against a simulated 60 fps clock,
 * and the WAV codec against good and damaged byte buffers. A typical timing test starts a clip,
 * runs one Update for the frame of the call, which does not count, and then steps further frames
 * and compares channel state or the number of frames until idle. Fake backends note what they are
 * told, so the calls can be compared as frames or text. The WAV tests encode samples, edit the
 * bytes at fixed header offsets and decode the result.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Engine.h"
#include "engine/WavDecoder.h"

using namespace engine;

namespace {

// Every frame count below follows from this step: a clip of 0.5 s at pitch 1 lasts 30 updates.
constexpr float kFrame = 1.0f / 60.0f;

// Frames until the channel is idle (checked after each Update), or -1 within `limit`.
int FramesUntilIdle(AudioSystem& audio, const AudioChannel& channel, int limit = 10000) {
  // Counts from 1 because the check follows the Update: a channel that goes idle in the very next
  // update gives 1. The limit keeps a channel that never ends, such as a looping one, from hanging
  // the test.
  for (int i = 1; i <= limit; ++i) {
    audio.Update(kFrame);
    if (!channel.isPlaying()) return i;
  }
  return -1;
}

// ---- Timing -----------------------------------------------------------------------------------

struct TimingCase {
  float length;
  // A divisor of the clip length but not of the delay: 1 s at pitch 2 lasts 30 frames, while a
  // delay of 1 s stays 60 frames at any pitch.
  float pitch;
  float delay;
  int frames;  // 60 fps updates after the start until idle
};

// Runs the test body below once for each TimingCase in the instantiation.
class AudioTiming : public ::testing::TestWithParam<TimingCase> {};

TEST_P(AudioTiming, ChannelIsBusyForDelayPlusLengthOverPitch) {
  const auto& c = GetParam();
  AudioSystem audio;
  auto& ch = audio.CreateChannel();
  ch.SetPitch(c.pitch);
  if (c.delay > 0) {
    ch.PlayDelayed(AudioClip::Silent("clip", c.length), c.delay);
  } else {
    ch.Play(AudioClip::Silent("clip", c.length));
  }
  EXPECT_TRUE(ch.isPlaying());
  // A waiting channel is busy but not yet audible, so isPlaying and isSounding differ until the
  // delay is over.
  EXPECT_EQ(ch.isSounding(), c.delay <= 0);
  audio.Update(kFrame);  // the frame of the call: its time passed before the call
  EXPECT_TRUE(ch.isPlaying());
  EXPECT_EQ(FramesUntilIdle(audio, ch), c.frames);
}

// Frames are (delay + length / pitch) * 60, rounded up to a whole frame. The last case is 1.0 +
// 0.25 / 2 = 1.125 s, or 67.5 frames, so the channel goes idle in frame 68.
INSTANTIATE_TEST_SUITE_P(
    Cases, AudioTiming,
    ::testing::Values(TimingCase{1.0f, 1.0f, 0.0f, 60}, TimingCase{0.5f, 1.0f, 0.0f, 30},
                      TimingCase{1.0f, 2.0f, 0.0f, 30}, TimingCase{1.0f, 0.5f, 0.0f, 120},
                      TimingCase{1.0f, 1.0f, 0.5f, 90}, TimingCase{0.25f, 2.0f, 1.0f, 68}));

TEST(Audio, DelayedStartReachesTheBackendWhenTheDelayIsOver) {
  AudioSystem audio;
  std::vector<int64_t> startFrames;
  struct Backend : AudioBackend {
    // The backend is moved into the audio system, so the test reaches it through pointers to its
    // own locals.
    std::vector<int64_t>* starts;
    int64_t* frame;
    void Start(int, const AudioClip&, bool, float, float) override { starts->push_back(*frame); }
    void Stop(int) override {}
    void Pause(int) override {}
    void Resume(int) override {}
    void SetPitch(int, float) override {}
    void SetVolume(int, float) override {}
  };
  int64_t frame = 0;
  auto backend = std::make_unique<Backend>();
  backend->starts = &startFrames;
  backend->frame = &frame;
  audio.SetBackend(std::move(backend));
  auto& ch = audio.CreateChannel();
  ch.PlayDelayed(AudioClip::Silent("late", 1.0f), 0.25f);
  audio.Update(kFrame);
  // Steps the outer variable, not a loop-local one, because Start reads it through the pointer.
  // 0.25 s is 15 frames, so exactly one entry, 15, is expected; a second start would add another.
  for (frame = 1; frame <= 20; ++frame) audio.Update(kFrame);
  EXPECT_EQ(startFrames, std::vector<int64_t>{15});
  EXPECT_TRUE(ch.isSounding());
}

TEST(Audio, LoopPlaysUntilStopped) {
  AudioSystem audio;
  auto& ch = audio.CreateChannel();
  ch.SetLoop(true);
  ch.Play(AudioClip::Silent("pulse", 0.1f));
  // 600 frames are 10 s, about a hundred passes through the 0.1 s clip.
  for (int i = 0; i < 600; ++i) audio.Update(kFrame);
  EXPECT_TRUE(ch.isPlaying());
  EXPECT_LT(ch.time(), 0.1);  // wraps around the clip
  ch.Stop();
  EXPECT_FALSE(ch.isPlaying());
}

TEST(Audio, PausedTimeDoesNotCount) {
  AudioSystem audio;
  auto& ch = audio.CreateChannel();
  ch.Play(AudioClip::Silent("clip", 1.0f));
  // Uses up the frame of the call, so the 30 updates that follow are exactly half of the clip.
  audio.Update(kFrame);
  for (int i = 0; i < 30; ++i) audio.Update(kFrame);
  ch.Pause();
  for (int i = 0; i < 600; ++i) audio.Update(kFrame);
  EXPECT_TRUE(ch.isPlaying());  // a paused channel stays busy
  EXPECT_FALSE(ch.isSounding());
  EXPECT_NEAR(ch.time(), 0.5, 1e-6);
  ch.UnPause();
  // Half a second of the clip is left. The 600 paused frames must neither shorten it nor count as
  // a fresh start, and the first update after UnPause counts in full.
  EXPECT_EQ(FramesUntilIdle(audio, ch), 30);
}

TEST(Audio, PauseDuringTheDelayHoldsTheDelay) {
  AudioSystem audio;
  auto& ch = audio.CreateChannel();
  ch.PlayDelayed(AudioClip::Silent("clip", 0.5f), 0.5f);
  audio.Update(kFrame);
  // 15 of the 30 delay frames pass before the pause.
  for (int i = 0; i < 15; ++i) audio.Update(kFrame);
  ch.Pause();
  for (int i = 0; i < 100; ++i) audio.Update(kFrame);
  EXPECT_FALSE(ch.isSounding());
  ch.UnPause();
  // The remaining 15 frames of delay plus 30 frames of clip. Losing the elapsed delay would give
  // 60, and counting paused time would give fewer than 45.
  EXPECT_EQ(FramesUntilIdle(audio, ch), 45);
}

TEST(Audio, StopEndsAtOnceAlsoAPendingDelayedStart) {
  AudioSystem audio;
  auto& a = audio.CreateChannel();
  auto& b = audio.CreateChannel();
  a.Play(AudioClip::Silent("a", 5.0f));
  b.PlayDelayed(AudioClip::Silent("b", 5.0f), 1.0f);
  audio.Update(kFrame);
  a.Stop();
  b.Stop();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(b.isPlaying());
  // Two seconds, well past the 1 s delay, so a start that was still pending would show.
  for (int i = 0; i < 120; ++i) audio.Update(kFrame);
  EXPECT_FALSE(b.isPlaying());  // the delayed start never comes
}

TEST(Audio, PitchChangeMidwayScalesTheRest) {
  AudioSystem audio;
  auto& ch = audio.CreateChannel();
  ch.Play(AudioClip::Silent("clip", 1.0f));
  audio.Update(kFrame);
  for (int i = 0; i < 30; ++i) audio.Update(kFrame);  // half played
  ch.SetPitch(0.5f);                                  // the other half takes 1 s
  EXPECT_EQ(FramesUntilIdle(audio, ch), 60);
}

TEST(Audio, PitchZeroHoldsAndBadValuesAreClamped) {
  AudioSystem audio;
  auto& ch = audio.CreateChannel();
  // At pitch 0 the clip position stands still. A division of length by pitch would have no finite
  // result, yet the channel has to stay busy.
  ch.SetPitch(0.0f);
  ch.Play(AudioClip::Silent("clip", 0.1f));
  for (int i = 0; i < 100; ++i) audio.Update(kFrame);
  EXPECT_TRUE(ch.isPlaying());
  ch.SetPitch(-2.0f);
  EXPECT_EQ(ch.pitch(), 0.0f);
  ch.SetPitch(99.0f);
  // Pitch is held within 0 to 3 and volume at no more than 1; values outside land on the nearest
  // bound instead of being refused.
  EXPECT_EQ(ch.pitch(), 3.0f);
  ch.SetVolume(2.0f);
  EXPECT_EQ(ch.volume(), 1.0f);
}

TEST(Audio, NothingPlaysWithoutAClipOrWithAnEmptyOne) {
  AudioSystem audio;
  auto& ch = audio.CreateChannel();
  ch.Play();
  EXPECT_FALSE(ch.isPlaying());
  ch.Play(AudioClip::Silent("empty", 0.0f));
  EXPECT_FALSE(ch.isPlaying());
  // A NaN length fails every comparison, so a check written as length <= 0 would let it through
  // and the channel might never end.
  ch.Play(AudioClip::Silent("nan", std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(ch.isPlaying());
}

// A free-channel search as the game's sound player does it: the first idle channel from index
// `reserve` up, else a new one.
int FreeChannel(AudioSystem& audio, int reserve) {
  // Channels below `reserve` are skipped even when idle. The returned number is used as an index
  // for channel(), which works because a new channel's id equals the count before it was made.
  for (int i = reserve; i < audio.channelCount(); ++i) {
    if (!audio.channel(i)->isPlaying()) return i;
  }
  return audio.CreateChannel().id();
}

TEST(Audio, ChannelReuseFollowsIsPlaying) {
  AudioSystem audio;
  // Ids 0 to 3. With a reserve of 1, channel 0 stays idle and is never handed out.
  for (int i = 0; i < 4; ++i) audio.CreateChannel();
  const int reserve = 1;
  auto shortClip = AudioClip::Silent("short", 0.1f);
  auto longClip = AudioClip::Silent("long", 2.0f);
  std::vector<int> used;
  for (int i = 0; i < 3; ++i) {
    const int c = FreeChannel(audio, reserve);
    // Playing straight away is what marks the channel as taken; a second search before Play would
    // return the same index.
    audio.channel(c)->Play(longClip);
    used.push_back(c);
  }
  EXPECT_EQ(used, (std::vector<int>{1, 2, 3}));
  // All busy: a fifth channel appears.
  EXPECT_EQ(FreeChannel(audio, reserve), 4);
  EXPECT_EQ(audio.channelCount(), 5);
  audio.channel(4)->PlayDelayed(shortClip, 0.5f);  // busy while waiting, too
  // Channel 4 still waits for its start and counts as busy, so this call creates channel 5. The
  // search itself can grow the channel list.
  EXPECT_EQ(FreeChannel(audio, reserve), 5);
  audio.channel(5)->Play(shortClip);
  audio.Update(kFrame);
  // Ten frames outlast the 6 frames of the short clip on 5, but not the 30 frames of delay on 4 or
  // the 120 of the long clips on 1 to 3.
  for (int i = 0; i < 10; ++i) audio.Update(kFrame);  // the short clip on 5 is over
  EXPECT_EQ(FreeChannel(audio, reserve), 5);
  audio.StopAll();
  EXPECT_EQ(FreeChannel(audio, reserve), 1);
  // An index out of range gives null, not a new channel. Music has its own accessor and is not
  // reached this way.
  EXPECT_EQ(audio.channel(-1), nullptr);
  EXPECT_EQ(audio.channel(99), nullptr);
}

TEST(Audio, MusicIsItsOwnChannelAndStopAllLeavesIt) {
  AudioSystem audio;
  audio.CreateChannel().Play(AudioClip::Silent("sfx", 1.0f));
  audio.music().SetLoop(true);
  audio.music().SetVolume(0.4f);
  audio.music().Play(AudioClip::Silent("tune", 1.0f));
  EXPECT_EQ(audio.music().id(), AudioSystem::kMusicChannel);
  audio.StopAll();
  // The first created channel is still index 0 although music is used too, so music takes no place
  // in the numbered list.
  EXPECT_FALSE(audio.channel(0)->isPlaying());
  EXPECT_TRUE(audio.music().isPlaying());
  EXPECT_FLOAT_EQ(audio.music().volume(), 0.4f);
  EXPECT_FLOAT_EQ(audio.channel(0)->volume(), 1.0f);
}

TEST(Audio, EngineAdvancesAudioWithRealTimeEvenAtTimeScaleZero) {
  Engine engine;
  auto& ch = engine.audio().CreateChannel();
  engine.SetTimeScale(0.0f);
  ch.Play(AudioClip::Silent("clip", 0.5f));
  // The clip lasts 30 frames and the frame of the call adds one, so it ends in the 31st. Scaled
  // time would leave it at the start for good.
  engine.RunFrames(30);  // the first of these covers time before the call
  EXPECT_TRUE(ch.isPlaying());
  engine.RunFrames(1);
  EXPECT_FALSE(ch.isPlaying());
}

// ---- Backend calls ------------------------------------------------------------------------------

struct RecordingBackend : AudioBackend {
  std::vector<std::string>* calls;
  // Keeps a pointer to the caller's list, which must outlive the audio system that owns this
  // backend.
  explicit RecordingBackend(std::vector<std::string>* out) : calls(out) {}
  void Start(int ch, const AudioClip& clip, bool loop, float pitch, float volume) override {
    // Pitch and volume are written as whole hundredths, so 1.5 reads "p150". The cast truncates;
    // the values used here, 0.5, 1 and 1.5, are exact in binary and lose nothing.
    calls->push_back("start " + std::to_string(ch) + " " + clip.name + (loop ? " loop" : "") +
                     " p" + std::to_string(static_cast<int>(pitch * 100)) + " v" +
                     std::to_string(static_cast<int>(volume * 100)));
  }
  void Stop(int ch) override { calls->push_back("stop " + std::to_string(ch)); }
  void Pause(int ch) override { calls->push_back("pause " + std::to_string(ch)); }
  void Resume(int ch) override { calls->push_back("resume " + std::to_string(ch)); }
  void SetPitch(int ch, float p) override {
    calls->push_back("pitch " + std::to_string(ch) + " " +
                     std::to_string(static_cast<int>(p * 100)));
  }
  void SetVolume(int ch, float v) override {
    calls->push_back("volume " + std::to_string(ch) + " " +
                     std::to_string(static_cast<int>(v * 100)));
  }
};

TEST(Audio, BackendGetsTheRightCalls) {
  // Declared before the audio system, so it is destroyed after the backend that writes to it.
  std::vector<std::string> calls;
  AudioSystem audio;
  audio.SetBackend(std::make_unique<RecordingBackend>(&calls));
  auto& a = audio.CreateChannel();
  auto& b = audio.CreateChannel();
  auto clip = AudioClip::Silent("ding", 0.5f);

  a.SetVolume(0.5f);  // idle: remembered, not sent
  a.Play(clip);
  // The pitch belongs to the channel and not to one playback: it is sent at once here and comes
  // back as p150 in the second start.
  a.SetPitch(1.5f);
  a.Pause();
  a.Pause();  // already paused: no second call
  a.UnPause();
  a.Play(clip);  // restart cuts the running one
  b.SetLoop(true);
  b.PlayDelayed(clip, 0.1f);
  b.Stop();  // never started on the backend: nothing to stop
  b.PlayDelayed(clip, 0.1f);
  audio.Update(kFrame);
  for (int i = 0; i < 6; ++i) audio.Update(kFrame);   // b starts after 0.1 s
  // At pitch 1.5 the 0.5 s clip needs 20 frames, so channel 0 ends within these 36 frames. Channel
  // 1 loops and is still running.
  for (int i = 0; i < 30; ++i) audio.Update(kFrame);  // a ends by itself: no stop
  audio.music().Play(clip);
  audio.StopAll();  // b stops; the music plays on

  const std::vector<std::string> expected{"start 0 ding p100 v50",
                                          "pitch 0 150",
                                          "pause 0",
                                          "resume 0",
                                          "stop 0",
                                          "start 0 ding p150 v50",
                                          "start 1 ding loop p100 v100",
                                          "start -1 ding p100 v100",
                                          "stop 1"};
  EXPECT_EQ(calls, expected);
  EXPECT_FALSE(a.isPlaying());
  EXPECT_TRUE(audio.music().isPlaying());
}

TEST(Audio, ReplacingTheBackendMovesWhatIsSounding) {
  std::vector<std::string> first, second;
  AudioSystem audio;
  audio.SetBackend(std::make_unique<RecordingBackend>(&first));
  auto& ch = audio.CreateChannel();
  ch.SetLoop(true);
  ch.Play(AudioClip::Silent("loop", 1.0f));
  // Paused state has to travel too: the new backend gets a start followed by a pause, or the
  // channel would become audible by the change.
  ch.Pause();
  // Still waiting for its start, so neither backend hears of this channel.
  audio.CreateChannel().PlayDelayed(AudioClip::Silent("later", 1.0f), 5.0f);
  audio.SetBackend(std::make_unique<RecordingBackend>(&second));
  EXPECT_EQ(first.back(), "stop 0");
  EXPECT_EQ(second, (std::vector<std::string>{"start 0 loop loop p100 v100", "pause 0"}));
  audio.SetBackend(nullptr);  // headless from here on: timing goes on
  EXPECT_TRUE(ch.isPlaying());
}

// ---- WAV ----------------------------------------------------------------------------------------

std::vector<uint8_t> MakeWav(int rate, int channels, const std::vector<int16_t>& samples) {
  // A plain PCM file with a 44-byte header: the "fmt " chunk starts at byte 12, the "data" chunk
  // at 36 and the samples at 44. The edits below rely on these offsets.
  return WavDecoder::Encode(*AudioClip::FromPcm("x", rate, channels, samples));
}

// WAV numbers are little-endian: 0x1234 is stored as 34 12. The caller must keep `at` + 1 inside
// the buffer.
void PutU16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v & 0xFF);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void PutU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  PutU16(b, at, static_cast<uint16_t>(v & 0xFFFF));
  PutU16(b, at + 2, static_cast<uint16_t>(v >> 16));
}

TEST(WavDecoder, DecodesStereoPcmAndItsLength) {
  std::vector<int16_t> samples;
  // 2205 stereo frames at 22050 Hz give the 0.1 s checked below. Both formulas stay within 16
  // bits, from -20000 to 8652 and from -15428 to 0, so the casts change nothing.
  for (int i = 0; i < 2205; ++i) {
    samples.push_back(static_cast<int16_t>(i * 13 - 20000));
    samples.push_back(static_cast<int16_t>(-i * 7));
  }
  const auto bytes = MakeWav(22050, 2, samples);
  ASSERT_EQ(bytes.size(), 44u + samples.size() * 2);
  std::string error;
  auto clip = WavDecoder::Decode(bytes, "beep", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->name, "beep");
  EXPECT_EQ(clip->sampleRate, 22050);
  EXPECT_EQ(clip->channels, 2);
  EXPECT_EQ(clip->samples, samples);
  EXPECT_FLOAT_EQ(clip->length, 0.1f);
}

TEST(WavDecoder, SkipsUnknownChunksAndOddPadding) {
  const std::vector<int16_t> samples{1, -1, 32767, -32768};
  auto bytes = MakeWav(8000, 1, samples);
  // Insert an odd-sized "LIST" chunk (plus its pad byte) between "fmt " and "data".
  const std::vector<uint8_t> list{'L', 'I', 'S', 'T', 3, 0, 0, 0, 'a', 'b', 'c', 0};
  // Byte 36 is where "data" began. The chunk declares 3 bytes but takes 4, so a reader that
  // ignores the padding would look for the next chunk id one byte too early.
  bytes.insert(bytes.begin() + 36, list.begin(), list.end());
  // The RIFF size counts everything after its own field, hence the 8 bytes less: 64 bytes in all
  // give 56.
  PutU32(bytes, 4, static_cast<uint32_t>(bytes.size() - 8));
  std::string error;
  auto clip = WavDecoder::Decode(bytes, "m", &error);
  ASSERT_TRUE(clip) << error;
  EXPECT_EQ(clip->channels, 1);
  EXPECT_EQ(clip->samples, samples);
}

struct Damage {
  const char* what;
  // A plain function pointer, so the lambdas in the table must not capture anything.
  void (*apply)(std::vector<uint8_t>&);
  const char* reason;  // a fragment of the error
};

class WavDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(WavDamage, IsRefusedWithAReason) {
  auto bytes = MakeWav(44100, 2, std::vector<int16_t>(200, 5));
  GetParam().apply(bytes);
  std::string error;
  EXPECT_EQ(WavDecoder::Decode(bytes, "bad", &error), nullptr);
  EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
}

// Offsets hit single header fields: 16 format chunk size, 20 format tag, 22 channels, 24 rate, 32
// block alignment, 34 bits per sample, 40 data size. The size 0xFFFFFFF0 also wraps in 32-bit
// arithmetic: added to offset 20 it gives 4, which would look as if it were inside the buffer.
INSTANTIATE_TEST_SUITE_P(
    Cases, WavDamage,
    ::testing::Values(
        Damage{"magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, "RIFF"},
        Damage{"tiny", [](std::vector<uint8_t>& b) { b.resize(10); }, "RIFF"},
        Damage{"data past end", [](std::vector<uint8_t>& b) { PutU32(b, 40, 0x7FFFFFFF); },
               "past the end"},
        Damage{"fmt past end", [](std::vector<uint8_t>& b) { PutU32(b, 16, 0xFFFFFFF0u); },
               "past the end"},
        Damage{"truncated body", [](std::vector<uint8_t>& b) { b.resize(60); }, "past the end"},
        Damage{"8 bit", [](std::vector<uint8_t>& b) { PutU16(b, 34, 8); }, "8 bits"},
        Damage{"float", [](std::vector<uint8_t>& b) { PutU16(b, 20, 3); }, "not PCM"},
        Damage{"6 channels", [](std::vector<uint8_t>& b) { PutU16(b, 22, 6); }, "channel count"},
        Damage{"rate 0", [](std::vector<uint8_t>& b) { PutU32(b, 24, 0); }, "sample rate"},
        Damage{"block align", [](std::vector<uint8_t>& b) { PutU16(b, 32, 3); }, "block alignment"},
        Damage{"short fmt", [](std::vector<uint8_t>& b) { PutU32(b, 16, 8); }, "too short"},
        Damage{"no data",
               [](std::vector<uint8_t>& b) {
                 // Cuts just before the "data" chunk and sets the RIFF size to 36 - 8 = 28, so the
                 // missing chunk is the sole thing wrong.
                 b.resize(36);
                 PutU32(b, 4, 28);
               },
               "no data"},
        Damage{"no fmt", [](std::vector<uint8_t>& b) { b[12] = 'j'; }, "no format"}),
    [](const auto& tp) {
      std::string n = tp.param.what;
      for (auto& c : n) {
        // Test names may hold just letters, digits and underscores, so "8 bit" becomes "8_bit".
        // The cast is needed because isalnum is undefined for negative char values.
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
      }
      return n;
    });

TEST(WavDecoder, EveryTruncationIsRefused) {
  const auto bytes = MakeWav(8000, 2, std::vector<int16_t>(64, -3));
  // Goes through all prefixes from 0 to 171 bytes of a 172-byte file. Cuts inside the samples must
  // fail as well, since the data chunk then promises more than is there.
  for (size_t n = 0; n < bytes.size(); ++n) {
    std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
    std::string error;
    EXPECT_EQ(WavDecoder::Decode(cut, "cut", &error), nullptr) << "cut at " << n;
    EXPECT_FALSE(error.empty());
  }
}

TEST(WavDecoder, EncodeOfAClipWithoutSamplesIsEmpty) {
  // A silent clip has a length but no PCM data, so there is nothing to write, not even a header.
  EXPECT_TRUE(WavDecoder::Encode(*AudioClip::Silent("s", 1.0f)).empty());
}

}  // namespace
