/*
 * Plays AudioClips through OpenAL, with a source per channel and a buffer per clip. Start finds or
 * creates both, then sets volume and pitch; the pitch step is what begins playback. Later calls
 * change a channel's flags, let Apply bring the OpenAL source in line with them, and run Mix to
 * work out the gains again. Calls for a channel that has no source yet do nothing, except Start.
 * The context is shared with the clip buffers and closes when its last owner goes.
 */
#include "platform/al/OpenALBackend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>
#include <unordered_set>

#include "engine/Log.h"
#include "platform/al/AudioFileDecoder.h"

namespace engine::al {

// The device and context, shared by the backend and the clip buffers made in it, so a clip that
// outlives the backend can still delete its buffer.
struct OpenALContext {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  std::unordered_set<const void*> liveBuffers;  // ClipBuffers made here (identity only)

  void MakeCurrent() const {
    if (alcGetCurrentContext() != context) alcMakeContextCurrent(context);
  }
  ~OpenALContext() {
    // A context must not be current when it is destroyed, and the device can close only after its
    // contexts are gone. Either pointer may be null when Create gave up halfway.
    if (alcGetCurrentContext() == context) alcMakeContextCurrent(nullptr);
    if (context) alcDestroyContext(context);
    if (device) alcCloseDevice(device);
  }
};

namespace {

// One clip's samples in OpenAL, kept in AudioClip::backendData.
struct ClipBuffer {
  // Keeps the context alive until this buffer is deleted, even if the backend has gone by then.
  std::shared_ptr<OpenALContext> owner;
  ALuint id = 0;
  float peak = 1;  // of full scale, in each output channel

  ClipBuffer(std::shared_ptr<OpenALContext> o, ALuint i, float p)
      : owner(std::move(o)), id(i), peak(p) {
    owner->liveBuffers.insert(this);
  }
  ~ClipBuffer() {
    owner->liveBuffers.erase(this);
    // alDeleteBuffers works on the current context, which may be another one by the time the clip
    // dies.
    owner->MakeCurrent();
    alDeleteBuffers(1, &id);
  }
  ClipBuffer(const ClipBuffer&) = delete;
  ClipBuffer& operator=(const ClipBuffer&) = delete;
};

}  // namespace

std::unique_ptr<OpenALBackend> OpenALBackend::Create() {
  auto ctx = std::make_shared<OpenALContext>();
  ctx->device = alcOpenDevice(nullptr);
  if (!ctx->device) {
    Log::Info("Sound: no audio device (OpenAL); playing silently");
    return nullptr;
  }
  ctx->context = alcCreateContext(ctx->device, nullptr);
  // On failure the local `ctx` is the last owner, so its destructor releases whatever was opened.
  if (!ctx->context || !alcMakeContextCurrent(ctx->context)) {
    Log::Info("Sound: cannot create an OpenAL context; playing silently");
    return nullptr;
  }
  const ALchar* name = alcGetString(ctx->device, ALC_DEVICE_SPECIFIER);
  Log::Info(std::string("Sound: OpenAL on ") + (name ? name : "the default device"));
  return std::unique_ptr<OpenALBackend>(new OpenALBackend(std::move(ctx)));
}

std::unique_ptr<AudioBackend> CreateOpenALBackend() { return OpenALBackend::Create(); }

OpenALBackend::OpenALBackend(std::shared_ptr<OpenALContext> context)
    : context_(std::move(context)) {}

OpenALBackend::~OpenALBackend() {
  // Clip buffers can keep the context alive after the backend, so the sources have to be deleted
  // here rather than left to the context's end.
  MakeCurrent();
  for (auto& [channel, s] : sources_) {
    alSourceStop(s.id);
    alSourcei(s.id, AL_BUFFER, 0);
    alDeleteSources(1, &s.id);
  }
}

void OpenALBackend::MakeCurrent() const { context_->MakeCurrent(); }

// The returned pointer stays valid while other channels are added, because std::map does not move
// its elements. After one failed creation the flag stops further attempts, so the message is
// logged once; channels that already have a source go on working.
OpenALBackend::Source* OpenALBackend::SourceFor(int channel) {
  if (auto it = sources_.find(channel); it != sources_.end()) return &it->second;
  if (sourcesExhausted_) return nullptr;
  // Clears any older error, so the check below sees only the result of alGenSources.
  alGetError();
  ALuint id = 0;
  alGenSources(1, &id);
  if (alGetError() != AL_NO_ERROR) {
    sourcesExhausted_ = true;
    Log::Info("Sound: out of OpenAL sources at channel " + std::to_string(channel) +
              "; further channels stay silent");
    return nullptr;
  }
  // Flat, non-positional playback: the game's sounds are not placed in the world.
  alSourcei(id, AL_SOURCE_RELATIVE, AL_TRUE);
  alSource3f(id, AL_POSITION, 0.0f, 0.0f, 0.0f);
  alSourcef(id, AL_ROLLOFF_FACTOR, 0.0f);
  Source& s = sources_[channel];
  s.id = id;
  return &s;
}

unsigned int OpenALBackend::BufferFor(const AudioClip& clip) {
  const void* cached = clip.backendData.get();
  // The cast is made only for a pointer registered in this context. Data left by another context
  // is not found here, and the clip gets a new buffer.
  if (cached && context_->liveBuffers.count(cached)) {
    return static_cast<const ClipBuffer*>(cached)->id;
  }
  if (!clip.hasSamples()) {
    // Samples kept in a file are read on the first play; only the buffer keeps them.
    if (clip.file.empty() || unreadableFiles_.count(clip.file)) return 0;
    std::string error;
    auto decoded = AudioFileDecoder::DecodeFile(clip.file, &error);
    if (!decoded) {
      unreadableFiles_.insert(clip.file);
      Log::Info("Sound: cannot read \"" + clip.name + "\": " + error);
      return 0;
    }
    // The nested call uses this name if it has to log that OpenAL refused the samples.
    decoded->name = clip.name;
    const unsigned int id = BufferFor(*decoded);
    // Shares ownership of the buffer with the caller's clip. Without this it would be deleted
    // together with `decoded` on return, and `id` would name nothing.
    if (id) clip.backendData = decoded->backendData;
    return id;
  }
  if (clip.channels != 1 && clip.channels != 2) return 0;
  const size_t bytes = clip.samples.size() * sizeof(int16_t);
  // alBufferData takes the size as an ALsizei, which is an int.
  if (bytes > static_cast<size_t>(INT_MAX)) return 0;
  alGetError();
  ALuint id = 0;
  alGenBuffers(1, &id);
  if (alGetError() != AL_NO_ERROR) return 0;
  const ALenum format = clip.channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16;
  alBufferData(id, format, clip.samples.data(), static_cast<ALsizei>(bytes), clip.sampleRate);
  if (alGetError() != AL_NO_ERROR) {
    alDeleteBuffers(1, &id);
    Log::Info("Sound: OpenAL refused the samples of \"" + clip.name + "\"");
    return 0;
  }
  int peak = 0;
  // Widened to int first, because the magnitude of -32768 does not fit in an int16_t.
  for (const int16_t v : clip.samples) peak = std::max(peak, std::abs(static_cast<int>(v)));
  // A mono clip is panned to the middle, at equal power: 1/sqrt(2) in each side.
  const float spread = clip.channels == 1 ? 0.7071f : 1.0f;
  // A mono clip whose largest sample is 16384 gets 0.7071 * 16384 / 32768, about 0.35; the same
  // peak in stereo gives 0.5.
  clip.backendData =
      std::make_shared<ClipBuffer>(context_, id, spread * static_cast<float>(peak) / 32768.0f);
  return id;
}

// Falls back to full scale when the clip has no buffer here, so the mix would be judged too loud
// rather than too quiet.
float OpenALBackend::PeakOf(const AudioClip& clip) const {
  const void* cached = clip.backendData.get();
  if (cached && context_->liveBuffers.count(cached))
    return static_cast<const ClipBuffer*>(cached)->peak;
  return 1;
}

std::vector<OpenALBackend::MixGroup>::iterator OpenALBackend::FindGroup(unsigned int buffer) {
  return std::find_if(groups_.begin(), groups_.end(),
                      [buffer](const MixGroup& e) { return e.buffer == buffer; });
}

void OpenALBackend::Mix() {
  // What sounds now: a one-shot that has run out is stopped in OpenAL without a word to us.
  groups_.clear();
  for (auto& [channel, s] : sources_) {
    s.sounding = false;
    if (!s.started || s.paused || s.heldByPitch || s.buffer == 0) continue;
    ALint state = AL_INITIAL;
    alGetSourcei(s.id, AL_SOURCE_STATE, &state);
    // AL_INITIAL still counts as sounding. Start relies on this: its SetVolume runs Mix before
    // playback begins, so the new clip is normally part of the balance from its first sample.
    if (state == AL_STOPPED) continue;
    s.sounding = true;
    auto g = FindGroup(s.buffer);
    if (g == groups_.end()) {
      groups_.push_back({s.buffer, 1, 0.0f});
    } else {
      ++g->count;
    }
  }
  // The counts must be complete before this second pass divides by them. Two channels at volume 1
  // playing one clip of peak 0.9 get gain 0.5 each, and their group's level adds up to 0.9.
  for (auto& [channel, s] : sources_) {
    auto g = FindGroup(s.buffer);
    const bool grouped = s.sounding && g != groups_.end();
    const float gain =
        std::clamp(s.volume, 0.0f, 1.0f) / static_cast<float>(grouped ? g->count : 1);
    alSourcef(s.id, AL_GAIN, gain);
    if (grouped) g->level += gain * s.peak;
  }
  // Every sounding clip's peak added up: the most they could ever reach together.
  float peak = 0;
  for (const MixGroup& g : groups_) peak += g.level;
  // With two such groups the sum is 1.8, so the master gain becomes 0.84 / 1.8, about 0.47. A sum
  // of 0.84 or less leaves it at 1.
  const float master = peak > kMixCeiling ? kMixCeiling / peak : 1.0f;
  if (master != masterGain_) {
    masterGain_ = master;
    alListenerf(AL_GAIN, master);
  }
}

// Compares what the flags ask for with the state OpenAL reports and issues a call only where they
// differ, so repeating it is harmless.
void OpenALBackend::Apply(Source& s) {
  ALint state = AL_INITIAL;
  alGetSourcei(s.id, AL_SOURCE_STATE, &state);
  const bool wantSound = s.started && !s.paused && !s.heldByPitch;
  if (wantSound) {
    // Never from AL_STOPPED: a clip that has run out stays finished.
    if (state == AL_PAUSED || state == AL_INITIAL) alSourcePlay(s.id);
  } else if (state == AL_PLAYING) {
    alSourcePause(s.id);
  }
}

void OpenALBackend::Start(int channel, const AudioClip& clip, bool loop, float pitch,
                          float volume) {
  MakeCurrent();
  Source* s = SourceFor(channel);
  if (!s) return;
  // OpenAL refuses to change the buffer of a playing or paused source, so the old clip is stopped
  // and detached first.
  alSourceStop(s->id);
  alSourcei(s->id, AL_BUFFER, 0);
  s->started = false;
  s->paused = false;
  const ALuint buffer = BufferFor(clip);
  s->buffer = buffer;
  if (buffer == 0) {  // silent clip
    // The clip that was just stopped may have shared a level with others, so the rest are balanced
    // again.
    Mix();
    return;
  }
  s->peak = PeakOf(clip);
  alSourcei(s->id, AL_BUFFER, static_cast<ALint>(buffer));
  alSourcei(s->id, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
  // alSourceStop can leave the source in AL_STOPPED, from which Apply refuses to play; rewinding
  // makes the start possible.
  alSourceRewind(s->id);  // back to AL_INITIAL
  s->started = true;
  // The volume comes before the pitch so that the gain is in place when playback begins.
  SetVolume(channel, volume);
  SetPitch(channel, pitch);  // plays unless the pitch holds it
}

void OpenALBackend::Stop(int channel) {
  auto it = sources_.find(channel);
  if (it == sources_.end()) return;
  MakeCurrent();
  alSourceStop(it->second.id);
  it->second.started = false;
  it->second.paused = false;
  Mix();
}

void OpenALBackend::Pause(int channel) {
  auto it = sources_.find(channel);
  if (it == sources_.end()) return;
  MakeCurrent();
  it->second.paused = true;
  Apply(it->second);
  Mix();
}

void OpenALBackend::Resume(int channel) {
  auto it = sources_.find(channel);
  if (it == sources_.end()) return;
  MakeCurrent();
  // Clears only the engine's pause. A channel also held by pitch 0 stays silent until SetPitch
  // gives it a positive pitch.
  it->second.paused = false;
  Apply(it->second);
  Mix();
}

void OpenALBackend::SetPitch(int channel, float pitch) {
  auto it = sources_.find(channel);
  if (it == sources_.end()) return;
  MakeCurrent();
  const float p = std::clamp(pitch, 0.0f, 3.0f);
  it->second.heldByPitch = p <= 0.0f;
  // OpenAL accepts only positive pitches, so zero or less pauses the source through `heldByPitch`,
  // and the last positive pitch stays set on it.
  if (p > 0.0f) alSourcef(it->second.id, AL_PITCH, p);
  Apply(it->second);
  Mix();
}

// Asks OpenAL rather than the flags, so a one-shot that has run out reports false although
// `started` is still set.
bool OpenALBackend::IsSounding(int channel) const {
  auto it = sources_.find(channel);
  if (it == sources_.end()) return false;
  MakeCurrent();
  ALint state = AL_INITIAL;
  alGetSourcei(it->second.id, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

void OpenALBackend::SetVolume(int channel, float volume) {
  auto it = sources_.find(channel);
  if (it == sources_.end()) return;
  MakeCurrent();
  // Stored as given; Mix limits it to 0..1 when it computes the gain.
  it->second.volume = volume;
  Mix();
}

}  // namespace engine::al
