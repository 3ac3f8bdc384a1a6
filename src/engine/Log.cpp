#include "engine/Log.h"

#include <cstdio>

namespace engine {
namespace {
Log::Sink& CurrentSink() {
  static Log::Sink sink;
  return sink;
}
LogLevel& MinLevel() {
  static LogLevel level = LogLevel::Info;
  return level;
}
}  // namespace

const char* Log::LevelName(LogLevel level) {
  switch (level) {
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
  if (static_cast<int>(level) < static_cast<int>(MinLevel())) return;
  if (const auto& sink = CurrentSink()) {
    sink(level, message);
    return;
  }
  std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()),
               message.data());
}

void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }

Log::Sink Log::SetSink(Sink sink) {
  Sink previous = std::move(CurrentSink());
  CurrentSink() = std::move(sink);
  return previous;
}

void Log::SetMinLevel(LogLevel level) { MinLevel() = level; }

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
