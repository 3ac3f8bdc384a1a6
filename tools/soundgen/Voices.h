#pragma once
// Spoken clips: espeak-ng says the text, we trim, clean and normalise it.

#include <string>

#include "Dsp.h"

namespace soundgen {

struct VoiceRecipe {
  std::string text;
  std::string voice = "en-us+m3";
  int wordsPerMinute = 140;
  int pitch = 40;   // espeak-ng's 0..99
  int wordGap = 0;  // extra pause between words, in 10 ms units
};

// The caller's recipe for a bingo number: "B 7", a little apart.
VoiceRecipe CallRecipe(int number);

// Runs `espeak` (a program path) and returns the cleaned clip at `*rate`; empty with `*error` set
// when the program fails or its output is not a WAV file.
Buffer Speak(const std::string& espeak, const VoiceRecipe& r, int* rate, std::string* error);

// The espeak-ng version line, part of every voice clip's cache key.
std::string EspeakVersion(const std::string& espeak);

}  // namespace soundgen
