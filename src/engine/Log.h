#pragma once
// Log: the game's diagnostics, at three levels. Lines go to stderr by default; tests and tools
// install a sink to capture them. Never pass a token or other secret to these functions.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// Debug lines (start-up phases and their times) are dropped unless the minimum level asks for them.
enum class LogLevel { Debug, Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Debug(std::string_view message);
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  // Replaces the base sink, the one below every pushed sink (an empty function restores
  // stderr). Returns the previous one. For a whole program (tools); scoped users push.
  static Sink SetSink(Sink sink);

  // Puts `sink` on top: lines reach the top sink first and go on down only while a sink
  // passes them on. Returns the id that removes it. Sinks may be removed in any order; each
  // removal takes out only its own sink, so nobody is left holding one that is gone.
  using SinkId = uint64_t;
  static SinkId PushSink(Sink sink, bool passOn = false);
  // Takes the sink out wherever it is in the stack; an unknown or zero id does nothing.
  static void RemoveSink(SinkId id);
  // Lines below this level are dropped (default Info: everything).
  static void SetMinLevel(LogLevel level);
  static LogLevel MinLevel();
  // Whether a line of `level` would be written (to skip building a text nobody reads).
  static bool Enabled(LogLevel level);

  static const char* LevelName(LogLevel level);
};

// Captures log lines for the lifetime of the object (tests); the lines stop here.
class ScopedLogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };
  ScopedLogCapture();
  ~ScopedLogCapture();
  ScopedLogCapture(const ScopedLogCapture&) = delete;
  ScopedLogCapture& operator=(const ScopedLogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  Log::SinkId id_ = 0;
};

}  // namespace engine
