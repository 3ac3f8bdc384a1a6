#pragma once
// OpenALBackend: the desktop's sound output (OpenAL Soft). One source per engine channel (the
// music channel included), created when the channel first plays; one buffer per clip, made on
// the clip's first play and kept with the clip.
//
// The mix keeps headroom: copies of one clip playing at once share one clip's level, and when
// everything sounding could together pass kMixCeiling the whole mix is turned down to it.
//
// The engine decides when channels start and end; this backend only makes the noise. Clips
// without samples are read from their file on the first play; timing-only clips play silently.

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/Audio.h"

namespace engine::al {

struct OpenALContext;

class OpenALBackend final : public AudioBackend {
 public:
  // Opens the default output device. Without one (CI machines, no sound server) it logs one
  // line and returns nullptr, and the game keeps the silent backend.
  static std::unique_ptr<OpenALBackend> Create();
  ~OpenALBackend() override;
  OpenALBackend(const OpenALBackend&) = delete;
  OpenALBackend& operator=(const OpenALBackend&) = delete;

  void Start(int channel, const AudioClip& clip, bool loop, float pitch, float volume) override;
  void Stop(int channel) override;
  void Pause(int channel) override;
  void Resume(int channel) override;
  void SetPitch(int channel, float pitch) override;
  void SetVolume(int channel, float volume) override;

  // The loudest the mix may get (-1.5 dBFS): the output is float with no limiter, so a sum
  // past full scale clips at once.
  static constexpr float kMixCeiling = 0.84f;
  // The gain on the whole mix now (1 unless the sounding clips could together pass the ceiling).
  float masterGain() const { return masterGain_; }

  // Channels that have a source so far (diagnostics and tests).
  int sourceCount() const { return static_cast<int>(sources_.size()); }
  // The channel's source is making sound right now.
  bool IsSounding(int channel) const;

 private:
  struct Source {
    unsigned int id = 0;
    bool started = false;      // has a clip that has not been stopped
    bool paused = false;       // paused by the engine
    bool heldByPitch = false;  // pitch 0 holds the clip where it is
    unsigned int buffer = 0;   // the clip now on the source
    float peak = 0;            // its largest sample, of full scale
    float volume = 1;          // as the engine asked
    bool sounding = false;     // as the last Mix found it
  };
  explicit OpenALBackend(std::shared_ptr<OpenALContext> context);
  Source* SourceFor(int channel);
  // The clip's buffer in this backend's context; 0 when the clip cannot be played.
  unsigned int BufferFor(const AudioClip& clip);
  void Apply(Source& s);
  // Sets every source's gain and the mix's: copies of one clip started together add up in
  // phase, so they share one clip's level; and when all that sounds could peak together past
  // kMixCeiling, the whole mix is turned down to it.
  void Mix();
  float PeakOf(const AudioClip& clip) const;
  void MakeCurrent() const;

  std::shared_ptr<OpenALContext> context_;
  std::map<int, Source> sources_;
  bool sourcesExhausted_ = false;
  std::set<std::string> unreadableFiles_;  // told once, not on every play
  float masterGain_ = 1;
  struct MixGroup {
    unsigned int buffer;
    int count;    // sources playing it
    float level;  // their peaks added, as played
  };
  std::vector<MixGroup> groups_;  // Mix's own, kept for its storage
  std::vector<MixGroup>::iterator FindGroup(unsigned int buffer);
};

// The OpenAL backend as the engine's interface, or nullptr when there is no audio device.
std::unique_ptr<AudioBackend> CreateOpenALBackend();

}  // namespace engine::al
