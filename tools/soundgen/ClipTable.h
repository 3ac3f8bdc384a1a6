#pragma once
// Every clip of the game's sound table, by index: what it is and how it is made.

#include <string>
#include <vector>

#include "Voices.h"

namespace soundgen {

enum class ClipKind { Music, Call, Voice, Effect };

struct ClipSpec {
  int index;
  std::string name;  // the clip's constant ("SFX_DAUB"), or "B7" for a called number
  ClipKind kind;
  VoiceRecipe voice;  // calls and voice lines
  std::string file;   // file name in the output folder
};

// All 144 clips, in index order.
const std::vector<ClipSpec>& ClipTable();
const char* KindName(ClipKind k);

}  // namespace soundgen
