/*
 * Turns text into speech samples by running espeak-ng as a child process and reading the WAV it
 * writes to stdout. Speak builds the argument list, RunCapture collects the bytes, ParseWav turns
 * them into floats, and the Dsp.h helpers then clean the clip in place. A failing step yields an
 * empty buffer, with the reason passed up through the error string. No state is kept between
 * calls.
 */
#include "Voices.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <vector>

extern char** environ;

namespace soundgen {
namespace {

// Runs a program with arguments (no shell) and collects what it prints on stdout.
bool RunCapture(const std::vector<std::string>& argv, std::string* out, std::string* error) {
  int fds[2];
  if (pipe(fds) != 0) {
    if (error) *error = "pipe failed";
    return false;
  }
  // In the child, stdout becomes the pipe's write end and both original descriptors are closed;
  // stderr stays the parent's.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addclose(&actions, fds[1]);
  // These pointers borrow from argv's strings, so argv must outlive the spawn; the list has to end
  // in a null pointer.
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its own write end, or the read loop would never see end of file.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    if (error) *error = "cannot run " + argv[0] + ": " + std::strerror(rc);
    return false;
  }
  char buf[65536];
  // Reading comes before waitpid because a child that fills the pipe blocks until someone drains
  // it, and so would never exit.
  ssize_t n;
  while ((n = read(fds[0], buf, sizeof buf)) > 0) out->append(buf, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    if (error) *error = argv[0] + " failed";
    return false;
  }
  return true;
}

// Needs four readable bytes at `at`. Bytes 44 AC 00 00 (hex) give 0x0000AC44, which is 44100.
uint32_t Le32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(i)]);
  return v;
}
uint16_t Le16(const std::string& s, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) |
                               (static_cast<unsigned char>(s[at + 1]) << 8));
}

// espeak-ng's WAV on stdout: mono 16-bit; its size fields are left unset, so the data chunk runs
// to the end of the stream.
bool ParseWav(const std::string& wav, Buffer* out, int* rate, std::string* error) {
  if (wav.size() < 44 || wav.compare(0, 4, "RIFF") != 0 || wav.compare(8, 4, "WAVE") != 0) {
    if (error) *error = "espeak-ng output is not a WAV file";
    return false;
  }
  size_t at = 12;
  int channels = 0, bits = 0;
  while (at + 8 <= wav.size()) {
    const std::string id = wav.substr(at, 4);
    const uint32_t size = Le32(wav, at + 4);
    // The fields sit past the 8-byte chunk header: channels at body offset 2, rate at 4 and bits
    // at 14, hence 10, 12 and 22.
    if (id == "fmt " && at + 24 <= wav.size()) {
      channels = Le16(wav, at + 10);
      *rate = static_cast<int>(Le32(wav, at + 12));
      bits = Le16(wav, at + 22);
    } else if (id == "data") {
      // A data chunk that comes before "fmt " also ends here, since channels is still 0.
      if (channels != 1 || bits != 16 || *rate <= 0) break;
      const size_t begin = at + 8;
      const size_t avail = wav.size() - begin;
      const size_t bytes = (size == 0 || size == 0xffffffffu || size > avail) ? avail : size;
      // An odd last byte is dropped.
      out->resize(bytes / 2);
      for (size_t i = 0; i < out->size(); ++i) {
        (*out)[i] = static_cast<float>(static_cast<int16_t>(Le16(wav, begin + 2 * i))) / 32768.0f;
      }
      return true;
    }
    at += 8 + size + (size & 1);
  }
  if (error) *error = "espeak-ng output: no 16-bit mono data";
  return false;
}

}  // namespace

// The number must be 1 to 75: 15 gives 14 / 15 = 0, "B 15", and 16 gives 15 / 15 = 1, "I 16".
VoiceRecipe CallRecipe(int number) {
  static const char kLetters[] = "BINGO";
  VoiceRecipe r;
  r.text = std::string(1, kLetters[(number - 1) / 15]) + " " + std::to_string(number);
  r.wordsPerMinute = 145;
  r.pitch = 38;
  r.wordGap = 5;
  return r;
}

Buffer Speak(const std::string& espeak, const VoiceRecipe& r, int* rate, std::string* error) {
  std::string wav;
  const std::vector<std::string> argv = {espeak,
                                         "-v",
                                         r.voice,
                                         "-s",
                                         std::to_string(r.wordsPerMinute),
                                         "-p",
                                         std::to_string(r.pitch),
                                         "-g",
                                         std::to_string(r.wordGap),
                                         "-a",
                                         "160",
                                         "-z",
                                         "--stdout",
                                         r.text};
  if (!RunCapture(argv, &wav, error)) return {};
  Buffer b;
  if (!ParseWav(wav, &b, rate, error)) return {};
  const float fr = static_cast<float>(*rate);
  RemoveDc(b, fr);
  // The threshold is 1% of the clip's own peak; the tiny addend keeps it above zero for a silent
  // clip.
  TrimSilence(b, fr, 0.01f * Peak(b) + 1e-6f, 0.02f);
  if (b.empty()) {
    if (error) *error = "espeak-ng said nothing for \"" + r.text + "\"";
    return {};
  }
  FadeIn(b, static_cast<size_t>(0.004f * fr));
  FadeOut(b, static_cast<size_t>(0.01f * fr));
  // The first pass brings clips to a common level before the compressor's fixed settings apply;
  // compression shifts the loudness, so the second returns to the same target.
  NormaliseLoudness(b, fr, -13.0f, -5.0f);
  Compress(b, fr, -26.0f, 3.0f, 0.005f, 0.08f);
  NormaliseLoudness(b, fr, -13.0f, -5.0f);
  return b;
}

// A failed run gives "unknown" instead of an error, so the caller always has text for its cache
// key.
std::string EspeakVersion(const std::string& espeak) {
  std::string out, error;
  if (!RunCapture({espeak, "--version"}, &out, &error)) return "unknown";
  while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
  return out;
}

}  // namespace soundgen
