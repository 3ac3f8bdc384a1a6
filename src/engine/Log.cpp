#include "engine/Log.h"

#include <algorithm>
#include <cstdio>
#include <memory>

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
};
std::vector<std::shared_ptr<PushedSink>>& SinkStack() {
  static std::vector<std::shared_ptr<PushedSink>> stack;
  return stack;
}
Log::SinkId& LastSinkId() {
  static Log::SinkId id = 0;
  return id;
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
  auto& stack = SinkStack();
  for (size_t i = stack.size(); i > 0;) {
    // Held while it runs: a sink may push or remove sinks (its own too).
    const std::shared_ptr<PushedSink> top = stack[i - 1];
    top->sink(level, message);
    if (!top->passOn) return;
    const auto at = std::find(stack.begin(), stack.end(), top);
    i = at != stack.end() ? static_cast<size_t>(at - stack.begin()) : std::min(i - 1, stack.size());
  }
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

Log::SinkId Log::PushSink(Sink sink, bool passOn) {
  if (!sink) return 0;
  const SinkId id = ++LastSinkId();
  SinkStack().push_back(std::make_shared<PushedSink>(PushedSink{id, std::move(sink), passOn}));
  return id;
}

void Log::RemoveSink(SinkId id) {
  if (id == 0) return;
  auto& stack = SinkStack();
  std::erase_if(stack, [id](const std::shared_ptr<PushedSink>& s) { return s->id == id; });
}

void Log::SetMinLevel(LogLevel level) { MinLevelRef() = level; }

LogLevel Log::MinLevel() { return MinLevelRef(); }

bool Log::Enabled(LogLevel level) {
  return static_cast<int>(level) >= static_cast<int>(MinLevelRef());
}

ScopedLogCapture::ScopedLogCapture() {
  id_ = Log::PushSink([this](LogLevel level, std::string_view text) {
    lines_.push_back({level, std::string(text)});
  });
}

ScopedLogCapture::~ScopedLogCapture() { Log::RemoveSink(id_); }

bool ScopedLogCapture::Contains(std::string_view fragment) const {
  for (const auto& l : lines_) {
    if (l.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
