/*
 * Reads a text manifest into a local clip list and hands it to the audio manager only once every
 * line has parsed, so one bad line drops the whole load and no half-filled table gets through. A
 * clip's slot in the list is its manifest index.
 */
#include "content/SoundClips.h"

#include <fstream>
#include <sstream>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "round/AudioManager.h"
#include "util/TexturePackerData.h"

namespace tb::content {

namespace {
// Far above the table's 144; an index past it is a damaged line, not a clip.
constexpr int kMaxClipIndex = 4096;
}  // namespace

std::filesystem::path DefaultSoundsDirectory() {
  return TexturePackerData::DefaultContentDirectory() / "sounds";
}

int LoadSoundClips(AudioManager& audio, const std::filesystem::path& dir) {
  const std::filesystem::path manifest = dir / "clips.txt";
  std::ifstream in(manifest);
  if (!in) {
    engine::Log::Info("Sound: no clip manifest at " + manifest.string() + "; playing silently");
    return 0;
  }
  std::vector<std::shared_ptr<const engine::AudioClip>> clips;
  std::string line;
  int lineNo = 0;
  while (std::getline(in, line)) {
    ++lineNo;
    // A line of spaces alone is not skipped: it fails the field parse below and rejects the
    // manifest.
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int index = -1, rate = 0, channels = 0;
    long long frames = -1;
    std::string name, kind, file;
    if (!(fields >> index >> name >> kind >> file >> frames >> rate >> channels) || index < 0 ||
        index >= kMaxClipIndex || frames <= 0 || rate <= 0 || channels < 1 || channels > 2 ||
        file.find("..") != std::string::npos || file.find('/') != std::string::npos) {
      engine::Log::Info("Sound: " + manifest.string() + " line " + std::to_string(lineNo) +
                        " is damaged; no clips loaded");
      return 0;
    }
    // Lines may come in any order: index 5 first makes six slots, and slots that no line fills
    // stay null. A repeated index replaces the earlier clip.
    if (static_cast<size_t>(index) >= clips.size()) clips.resize(static_cast<size_t>(index) + 1);
    // In seconds: 66150 frames at a rate of 44100 give 1.5.
    const auto length = static_cast<float>(static_cast<double>(frames) / rate);
    clips[static_cast<size_t>(index)] =
        engine::AudioClip::FromFile(name, (dir / file).string(), length);
  }
  int count = 0;
  for (const auto& c : clips) count += c ? 1 : 0;
  audio.AudioClips = std::move(clips);
  return count;
}

}  // namespace tb::content
