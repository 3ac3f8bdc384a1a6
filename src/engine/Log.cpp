/*
 * Filters each line by the minimum level, then offers it to the pushed sinks from newest to
 * oldest, then to the base sink, or to stderr if none is set. The state lives in function-local
 * statics, and one recursive mutex covers sink changes and writing. Because a sink may push or
 * remove sinks while it runs, removal is split into marking and a later erase.
 */
#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <mutex>

namespace engine {
namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
struct PushedSink {
  Log::SinkId id;
  Log::Sink sink;
  bool passOn;
  bool removed = false;  // taken out while a line was being written; erased after it
};
// A deque, so a sink pushed while a line is written never moves the one that is running.
struct SinkStackState {
  std::deque<PushedSink> sinks;
  // Nesting depth of Write calls now walking the stack; marked sinks are erased only when it
  // returns to 0.
  int writing = 0;
};
SinkStackState& SinkStack() {
  static SinkStackState state;
  return state;
}
void EraseRemovedSinks(SinkStackState& state) {
  std::erase_if(state.sinks, [](const PushedSink& s) { return s.removed; });
}
Log::SinkId& LastSinkId() {
  static Log::SinkId id = 0;
  return id;
}
// Picture makers may log from worker threads; sinks may log in turn.
std::recursive_mutex& WriteMutex() {
  static std::recursive_mutex m;
  return m;
}
LogLevel& MinLevelRef() {
  static LogLevel level = LogLevel::Info;
  return level;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

void Log::Write(LogLevel level, std::string_view message) {
  if (!Enabled(level)) return;
  const std::lock_guard lock(WriteMutex());
  SinkStackState& state = SinkStack();
  if (!state.sinks.empty()) {
    // Removals during the line only mark their sink, so every index here stays valid.
    struct Writing {
      SinkStackState& state;
      explicit Writing(SinkStackState& s) : state(s) { ++state.writing; }
      ~Writing() {
        // A sink that logs nests a second Write, taking the depth to 2; its end leaves 1, so the
        // outer loop's entries stay put.
        if (--state.writing == 0) EraseRemovedSinks(state);
      }
    } writing(state);
    // The start index is fixed here, so a sink pushed during the line first sees the next one.
    for (size_t i = state.sinks.size(); i > 0; --i) {
      PushedSink& s = state.sinks[i - 1];
      if (s.removed) continue;
      s.sink(level, message);
      // Readable even if the sink has just removed itself, since its entry is only marked.
      if (!s.passOn) return;
    }
  }
  if (const auto& sink = CurrentSink()) {
    sink(level, message);
    return;
  }
  // The precision bounds the read, as a string_view need not end in a null character.
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
               message.data());
}

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

Log::Sink Log::SetSink(Sink sink) {
  const std::lock_guard lock(WriteMutex());
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

Log::SinkId Log::PushSink(Sink sink, bool passOn) {
  if (!sink) return 0;
  const std::lock_guard lock(WriteMutex());
  // Incremented before use, so the first id is 1 and 0 stays free to mean no sink.
  const SinkId id = ++LastSinkId();
  SinkStack().sinks.push_back(PushedSink{id, std::move(sink), passOn});
  return id;
}

void Log::RemoveSink(SinkId id) {
  if (id == 0) return;
  const std::lock_guard lock(WriteMutex());
  SinkStackState& state = SinkStack();
  for (PushedSink& s : state.sinks) {
    if (s.id == id) s.removed = true;
  }
  if (state.writing == 0) EraseRemovedSinks(state);
}

void Log::SetMinLevel(LogLevel level) { MinLevelRef() = level; }

LogLevel Log::MinLevel() { return MinLevelRef(); }

bool Log::Enabled(LogLevel level) {
  return static_cast<int>(level) >= static_cast<int>(MinLevelRef());
}

ScopedLogCapture::ScopedLogCapture() {
  // The lambda keeps `this`, so the capture must stay at one address until its destructor removes
  // the sink.
  id_ = Log::PushSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

// RemoveSink waits for a line being written on another thread, so lines_ is not destroyed under
// it.
ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(id_); }

bool ScopedLogCapture::Contains(std::string_view fragment) const {
  for (const auto& l : lines_) {
    if (l.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
