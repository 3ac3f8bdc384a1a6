/*
 * Keeps the playback clock of each channel and reports the audible part of it to an optional
 * backend. Starting a channel first stops it, then puts it in Waiting for a delay or directly in
 * Sounding. The system's Update passes the frame time to Advance, which counts down the delay or
 * moves the clip position until the clip ends. The backend is told about a channel only while its
 * state is Sounding, so every backend call here is guarded by that state and by a null check.
 */
#include "engine/Audio.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Float frame times summed over a clip's length land a hair short of it; this much is "the end".
constexpr double kEndTolerance = 1e-6;
}  // namespace

// ---- AudioClip ------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::Silent(std::string name, float lengthSeconds) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  // Negative, infinite and NaN lengths all become 0, which Start refuses to play.
  clip->length = std::isfinite(lengthSeconds) ? std::max(0.0f, lengthSeconds) : 0.0f;
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFile(std::string name, std::string file,
                                               float lengthSeconds) {
  auto clip = Silent(std::move(name), lengthSeconds);
  clip->file = std::move(file);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromPcm(std::string name, int sampleRate, int channels,
                                              std::vector<int16_t> samples) {
  auto clip = std::make_shared<AudioClip>();
  clip->name = std::move(name);
  clip->sampleRate = std::max(0, sampleRate);
  clip->channels = std::max(0, channels);
  clip->samples = std::move(samples);
  if (clip->sampleRate > 0 && clip->channels > 0) {
    // 88200 samples in 2 channels are 44100 frames, which at 44100 Hz last 1 second. With an
    // invalid rate or channel count the length stays 0.
    clip->length = static_cast<float>(static_cast<double>(clip->frameCount()) / clip->sampleRate);
  }
  return clip;
}

// ---- AudioChannel ---------------------------------------------------------------------------

AudioChannel::AudioChannel(AudioSystem& system, int id) : system_(system), id_(id) {}

AudioBackend* AudioChannel::backend() const { return system_.backend(); }

void AudioChannel::SetClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }

void AudioChannel::Play() { Start(0); }

void AudioChannel::Play(std::shared_ptr<const AudioClip> clip) {
  clip_ = std::move(clip);
  Start(0);
}

void AudioChannel::PlayDelayed(float delaySeconds) {
  Start(std::isfinite(delaySeconds) ? delaySeconds : 0.0);
}

void AudioChannel::PlayDelayed(std::shared_ptr<const AudioClip> clip, float delaySeconds) {
  clip_ = std::move(clip);
  PlayDelayed(delaySeconds);
}

void AudioChannel::Start(double delaySeconds) {
  // Comes before the clip check, so playing with no clip still silences the channel. It also
  // clears a pause and a pending delay left from the previous clip.
  Stop();
  // Written as a negated comparison so that a NaN length is refused too. RunClip needs a positive
  // length for its fmod.
  if (!clip_ || !(clip_->length > 0)) return;
  playingLoop_ = loop_;
  position_ = 0;
  startedThisFrame_ = true;
  if (delaySeconds > 0) {
    state_ = State::Waiting;
    delayLeft_ = delaySeconds;
  } else {
    BeginSounding(0);
  }
}

// carriedSeconds is the part of the current frame left over once the delay ran out. The backend is
// started before that time is applied, because RunClip may already bring a very short clip to its
// end.
void AudioChannel::BeginSounding(double carriedSeconds) {
  state_ = State::Sounding;
  delayLeft_ = 0;
  if (auto* b = backend()) b->Start(id_, *clip_, playingLoop_, pitch_, volume_);
  if (carriedSeconds > 0) RunClip(carriedSeconds);
}

void AudioChannel::RunClip(double realSeconds) {
  const double length = clip_->length;
  // Position is in clip seconds: 0.5 real seconds at pitch 2 advance it by 1.
  position_ += realSeconds * pitch_;
  if (playingLoop_) {
    // The remainder copes with a step longer than the clip: position 5 in a clip of length 2 wraps
    // to 1.
    if (position_ >= length) position_ = std::fmod(position_, length);
  } else if (position_ >= length - kEndTolerance) {
    // The backend's source runs out by itself; nothing to tell it.
    position_ = length;
    state_ = State::Idle;
  }
}

// The position is left as it was, so time() still tells where the clip stopped; Start resets it.
void AudioChannel::Stop() {
  if (state_ == State::Sounding) {
    if (auto* b = backend()) b->Stop(id_);
  }
  state_ = State::Idle;
  paused_ = false;
  startedThisFrame_ = false;
  delayLeft_ = 0;
}

// A channel waiting for its delay can be paused as well. The backend does not know of it yet, and
// Advance simply stops counting the delay down.
void AudioChannel::Pause() {
  if (state_ == State::Idle || paused_) return;
  paused_ = true;
  if (state_ == State::Sounding) {
    if (auto* b = backend()) b->Pause(id_);
  }
}

void AudioChannel::UnPause() {
  if (!paused_) return;
  paused_ = false;
  if (state_ == State::Sounding) {
    if (auto* b = backend()) b->Resume(id_);
  }
}

void AudioChannel::SetPitch(float pitch) {
  // NaN needs its own test because std::clamp would pass it through. A value set while nothing
  // sounds is kept and handed over at the next start.
  pitch_ = std::isfinite(pitch) ? std::clamp(pitch, 0.0f, 3.0f) : 1.0f;
  if (state_ == State::Sounding) {
    if (auto* b = backend()) b->SetPitch(id_, pitch_);
  }
}

void AudioChannel::SetVolume(float volume) {
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 1.0f;
  if (state_ == State::Sounding) {
    if (auto* b = backend()) b->SetVolume(id_, volume_);
  }
}

void AudioChannel::Advance(double realSeconds) {
  if (startedThisFrame_) {
    // The time this frame's Update covers passed before the channel was started.
    startedThisFrame_ = false;
    return;
  }
  if (state_ == State::Idle || paused_ || !(realSeconds > 0)) return;
  if (state_ == State::Waiting) {
    if (realSeconds < delayLeft_) {
      delayLeft_ -= realSeconds;
      return;
    }
    // With 0.010 s of delay left and a 0.016 s frame, the clip begins 0.006 s in, so delayed
    // starts do not drift with the frame rate.
    BeginSounding(realSeconds - delayLeft_);
    return;
  }
  RunClip(realSeconds);
}

// Silences the old backend but leaves the state alone; AttachBackend relies on still finding
// Sounding to restart the clip.
void AudioChannel::DetachBackend(AudioBackend& old) {
  if (state_ == State::Sounding) old.Stop(id_);
}

void AudioChannel::AttachBackend(AudioBackend& backend) {
  // A clip already under way starts over on the new backend; its timing is unchanged.
  if (state_ != State::Sounding) return;
  backend.Start(id_, *clip_, playingLoop_, pitch_, volume_);
  if (paused_) backend.Pause(id_);
}

// ---- AudioSystem ----------------------------------------------------------------------------

AudioSystem::AudioSystem() : music_(std::make_unique<AudioChannel>(*this, kMusicChannel)) {}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Update(float realDeltaSeconds) {
  const double dt = std::isfinite(realDeltaSeconds) ? std::max(0.0f, realDeltaSeconds) : 0.0;
  music_->Advance(dt);
  for (auto& c : channels_) c->Advance(dt);
}

AudioChannel& AudioSystem::CreateChannel() {
  // channelCount() is read before the vector grows, so the id equals the new channel's index.
  // Channels are held by pointer, which keeps earlier references valid when the vector
  // reallocates.
  channels_.push_back(std::make_unique<AudioChannel>(*this, channelCount()));
  return *channels_.back();
}

AudioChannel* AudioSystem::channel(int index) {
  if (index < 0 || index >= channelCount()) return nullptr;
  return channels_[static_cast<size_t>(index)].get();
}

const AudioChannel* AudioSystem::channel(int index) const {
  if (index < 0 || index >= channelCount()) return nullptr;
  return channels_[static_cast<size_t>(index)].get();
}

void AudioSystem::StopAll() {
  for (auto& c : channels_) c->Stop();
}

// References from CreateChannel dangle after this, and ids start again from 0, so the old sounds
// must be stopped on the backend first.
void AudioSystem::ClearChannels() {
  StopAll();
  channels_.clear();
}

// The old backend is detached before the assignment destroys it. Passing null leaves the channels
// running silently.
void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
  if (backend_) {
    music_->DetachBackend(*backend_);
    for (auto& c : channels_) c->DetachBackend(*backend_);
  }
  backend_ = std::move(backend);
  if (backend_) {
    music_->AttachBackend(*backend_);
    for (auto& c : channels_) c->AttachBackend(*backend_);
  }
}

}  // namespace engine
