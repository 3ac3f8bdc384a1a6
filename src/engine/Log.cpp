#include "engine/Log.h"

#include <cstdio>
#include <mutex>

namespace engine {
namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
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
  // Picture makers may log from worker threads.
  static std::recursive_mutex writing;
  const std::lock_guard lock(writing);
  if (const auto& sink = CurrentSink()) {
    sink(level, message);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
               message.data());
}

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetMinLevel(LogLevel level) { MinLevelRef() = level; }

LogLevel Log::MinLevel() { return MinLevelRef(); }

bool Log::Enabled(LogLevel level) {
  return static_cast<int>(level) >= static_cast<int>(MinLevelRef());
}

ScopedLogCapture::ScopedLogCapture() {
  previous_ = Log::SetSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

ScopedLogCapture::~ScopedLogCapture() { Log::SetSink(std::move(previous_)); }

bool ScopedLogCapture::Contains(std::string_view fragment) const {
  for (const auto& l : lines_) {
    if (l.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
