#pragma once
// Audio: clips, channels and the sound system of one engine (Engine::Current().audio()).
//
//   AudioClip     a named sound: its length in seconds and, when it was decoded, its PCM samples.
//   AudioChannel  plays one clip at a time: now or after a delay, once or looping, with pitch and
//                 volume; can be paused, resumed and stopped.
//   AudioSystem   owns the channels (addressed by index) and the music channel, and advances
//                 their timing once per frame with real (unscaled) time.
//   AudioBackend  what makes the noise (OpenAL on the desktop). Without one nothing is heard and
//                 the timing is exactly the same (headless).
//
// Timing is decided here, never by the backend: a channel is busy (isPlaying) from the call to
// Play/PlayDelayed until its clip has played for length / pitch seconds after the delay (looping:
// until stopped). Paused time does not count; Stop ends it at once. A channel started during a
// frame starts counting at the end of that frame (the frame's Update covers time that passed
// before the call).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// ---------------------------------------------------------------------------------------------
struct AudioClip {
  std::string name;
  float length = 0;  // seconds at pitch 1
  // Decoded PCM (empty for timing-only clips): interleaved 16-bit samples.
  int sampleRate = 0;
  int channels = 0;
  std::vector<int16_t> samples;
  // Where the samples are when they are not decoded here (a WAV or Ogg Vorbis file): a backend
  // that makes noise reads it when the clip first plays. Timing uses `length` either way.
  std::string file;
  // Free for the backend to cache its own copy of the clip (e.g. an OpenAL buffer).
  mutable std::shared_ptr<void> backendData;

  int frameCount() const { return channels > 0 ? static_cast<int>(samples.size()) / channels : 0; }
  bool hasSamples() const { return sampleRate > 0 && channels > 0 && !samples.empty(); }

  // A clip without samples, for timing (headless runs and tests).
  static std::shared_ptr<AudioClip> Silent(std::string name, float lengthSeconds);
  // A clip whose samples stay in `file` until a backend needs them; `lengthSeconds` is exact.
  static std::shared_ptr<AudioClip> FromFile(std::string name, std::string file,
                                             float lengthSeconds);
  // A clip of decoded PCM; its length follows from the samples.
  static std::shared_ptr<AudioClip> FromPcm(std::string name, int sampleRate, int channels,
                                            std::vector<int16_t> samples);
};

// ---------------------------------------------------------------------------------------------
// The noise maker. Channel ids are the AudioSystem's channel indices; the music channel is
// AudioSystem::kMusicChannel (-1). Calls only come for channels that the engine considers
// sounding: Start when a clip begins (after any delay; it replaces whatever the channel still
// plays), Stop when stopped early or replaced, Pause/Resume around a pause. A clip that reaches
// its end is not stopped: the backend lets it finish on its own.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  virtual void Start(int channel, const AudioClip& clip, bool loop, float pitch, float volume) = 0;
  virtual void Stop(int channel) = 0;
  virtual void Pause(int channel) = 0;
  virtual void Resume(int channel) = 0;
  virtual void SetPitch(int channel, float pitch) = 0;
  virtual void SetVolume(int channel, float volume) = 0;
};

class AudioSystem;

// ---------------------------------------------------------------------------------------------
class AudioChannel {
 public:
  AudioChannel(AudioSystem& system, int id);
  AudioChannel(const AudioChannel&) = delete;
  AudioChannel& operator=(const AudioChannel&) = delete;

  // Index in the system (kMusicChannel for the music channel).
  int id() const { return id_; }

  // The clip the next Play uses; Play(clip) sets it too.
  const std::shared_ptr<const AudioClip>& clip() const { return clip_; }
  void SetClip(std::shared_ptr<const AudioClip> clip);

  // Starts the clip now, cutting whatever the channel was playing. No clip (or a clip of length
  // 0 that does not loop): nothing plays.
  void Play();
  void Play(std::shared_ptr<const AudioClip> clip);
  // Starts after `delaySeconds` of real time (<= 0: now). The channel is busy during the delay.
  void PlayDelayed(float delaySeconds);
  void PlayDelayed(std::shared_ptr<const AudioClip> clip, float delaySeconds);
  // Ends at once (also a pending delayed start).
  void Stop();
  // A paused channel keeps its place and stays busy; paused time does not count.
  void Pause();
  void UnPause();

  bool loop() const { return loop_; }
  // Takes effect at the next Play (a playing channel keeps the loop flag it started with).
  void SetLoop(bool loop) { loop_ = loop; }
  // Playback speed; also scales the time a clip takes (length / pitch). Clamped to [0, 3];
  // 0 holds the clip where it is.
  float pitch() const { return pitch_; }
  void SetPitch(float pitch);
  // 0..1 (clamped).
  float volume() const { return volume_; }
  void SetVolume(float volume);

  // Busy: started (or waiting for its delayed start), not yet ended or stopped; paused counts.
  bool isPlaying() const { return state_ != State::Idle; }
  // Making sound right now: started, past its delay, not paused.
  bool isSounding() const { return state_ == State::Sounding && !paused_; }
  bool isPaused() const { return paused_; }
  // Seconds of the clip played so far (at pitch 1 units; wraps when looping).
  double time() const { return position_; }

 private:
  friend class AudioSystem;
  // Advances by `realSeconds` (AudioSystem::Update).
  void Advance(double realSeconds);
  // Backend swaps: the old one stops this channel's sound, the new one picks it up.
  void DetachBackend(AudioBackend& old);
  void AttachBackend(AudioBackend& backend);
  enum class State { Idle, Waiting, Sounding };
  void Start(double delaySeconds);
  void BeginSounding(double carriedSeconds);
  void RunClip(double realSeconds);
  AudioBackend* backend() const;

  AudioSystem& system_;
  int id_;
  std::shared_ptr<const AudioClip> clip_;
  bool loop_ = false;
  bool playingLoop_ = false;
  float pitch_ = 1;
  float volume_ = 1;
  State state_ = State::Idle;
  bool paused_ = false;
  bool startedThisFrame_ = false;
  double delayLeft_ = 0;
  double position_ = 0;
};

// ---------------------------------------------------------------------------------------------
class AudioSystem {
 public:
  static constexpr int kMusicChannel = -1;

  AudioSystem();
  ~AudioSystem();
  AudioSystem(const AudioSystem&) = delete;
  AudioSystem& operator=(const AudioSystem&) = delete;

  // Called by the frame loop once per frame with the frame's real (unscaled) time.
  void Update(float realDeltaSeconds);

  // ---- Channels
  // Appends a channel (not playing) and returns it; its index is the previous channelCount().
  AudioChannel& CreateChannel();
  int channelCount() const { return static_cast<int>(channels_.size()); }
  // The channel at `index`, or nullptr when out of range.
  AudioChannel* channel(int index);
  const AudioChannel* channel(int index) const;
  // Stops every channel (not the music).
  void StopAll();
  // Drops every channel (stopping them); the music channel stays.
  void ClearChannels();

  // ---- Music: one channel of its own, with its own volume.
  AudioChannel& music() { return *music_; }
  const AudioChannel& music() const { return *music_; }

  // ---- Backend (none: silent, same timing)
  void SetBackend(std::unique_ptr<AudioBackend> backend);
  AudioBackend* backend() const { return backend_.get(); }

 private:
  std::unique_ptr<AudioBackend> backend_;
  std::unique_ptr<AudioChannel> music_;
  std::vector<std::unique_ptr<AudioChannel>> channels_;
};

}  // namespace engine
