#include "app/App.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>

#include "content/GameScene.h"
#include "content/Scenes.h"
#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Time.h"
#include "platform/headless/HeadlessPlatform.h"
#include "root/Rarevu.h"
#include "round/AutoPlayer.h"
#include "round/RoundIntroState.h"

#ifdef TB_HAVE_DESKTOP
#include "platform/al/OpenALBackend.h"
#include "platform/sdl/SdlPlatform.h"
#endif

namespace tb::app {

namespace {

struct Options {
  bool headless = false;
  int frames = -1;
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;
  std::string scene;
  std::string screenshot;
  double screenshotAt = 0;
  bool autoplay = false;
  int rounds = -1;
  int room = -1;
  int cards = -1;
  std::string window;
};

struct WindowSize {
  int width = 0;
  int height = 0;
};

// "1280x720" (or "1280X720"); nothing for anything else or a side outside 64..16384.
std::optional<WindowSize> ParseWindowSize(const std::string& text) {
  static const std::regex kSize(R"(([0-9]{2,5})[xX]([0-9]{2,5}))");
  std::smatch m;
  if (!std::regex_match(text, m, kSize)) return std::nullopt;
  const WindowSize size{std::stoi(m[1].str()), std::stoi(m[2].str())};
  auto ok = [](int side) { return side >= 64 && side <= 16384; };
  if (!ok(size.width) || !ok(size.height)) return std::nullopt;
  return size;
}

// Sleeps out the rest of each frame when nothing else paces the loop (no vsync), so the game
// does not draw hundreds of frames a second for nobody.
class FramePacer {
 public:
  explicit FramePacer(int fps)
      : period_(fps > 0 ? std::chrono::nanoseconds(1'000'000'000 / fps)
                        : std::chrono::nanoseconds(0)) {}
  void Wait() {
    if (period_.count() == 0) return;
    const auto now = std::chrono::steady_clock::now();
    next_ += period_;
    // Far behind (a stall, a breakpoint): start counting again rather than rushing to catch up.
    if (next_ < now - period_) next_ = now;
    std::this_thread::sleep_until(next_);
  }

 private:
  std::chrono::nanoseconds period_;
  std::chrono::steady_clock::time_point next_ = std::chrono::steady_clock::now();
};

// Real frames: the time since the last frame, as the window presents them.
class FrameClock {
 public:
  float Tick() {
    const auto now = std::chrono::steady_clock::now();
    const float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return dt;
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace

int Run(int argc, char** argv) {
  CLI::App cli{"Tollivar Bingo: an arcade bingo game"};
  Options opt;
  cli.add_flag("--headless", opt.headless, "Run without a window or sound, at full speed");
  cli.add_option("--frames", opt.frames, "Run this many frames, then exit")
      ->check(CLI::NonNegativeNumber);
  auto* seed = cli.add_option("--seed", opt.seed, "Seed of the random source (default: the time)");
  cli.add_option("--data-dir", opt.dataDir, "Directory of the save files and settings");
  cli.add_option("--scene", opt.scene, "Start in this scene instead of the boot screen");
  cli.add_flag("--autoplay", opt.autoplay,
               "A bot plays the rounds; headless, one JSON line per round on stdout");
  cli.add_option("--rounds", opt.rounds, "With --autoplay: play this many rounds, then exit")
      ->check(CLI::PositiveNumber);
  cli.add_option("--room", opt.room, "Room of the round (0 to 15)")->check(CLI::Range(0, 15));
  cli.add_option("--cards", opt.cards, "Cards of the round (3 to 10)")->check(CLI::Range(3, 10));
  cli.add_option("--window", opt.window, "Window size in pixels, WIDTHxHEIGHT (default 1280x720)")
      ->check(
          [](const std::string& v) {
            return ParseWindowSize(v) ? std::string() : "expected WIDTHxHEIGHT, such as 1280x720";
          },
          "WIDTHxHEIGHT");
  auto* shot = cli.add_option("--screenshot", opt.screenshot,
                              "Write a PNG of the frame at --screenshot-at seconds, then exit");
  cli.add_option("--screenshot-at", opt.screenshotAt, "Game time of the screenshot (seconds)")
      ->check(CLI::NonNegativeNumber)
      ->needs(shot);
  try {
    cli.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  opt.seedGiven = seed->count() > 0;

  engine::Random::InitState(opt.seedGiven ? opt.seed : static_cast<uint64_t>(std::time(nullptr)));
  if (!opt.dataDir.empty()) engine::DataDirectory::SetOverride(opt.dataDir);

  if (opt.headless && !opt.screenshot.empty()) {
    std::fprintf(stderr, "tollivar-bingo: --screenshot needs a renderer; drop --headless\n");
    return 2;
  }

  engine::Engine engine;
#ifdef TB_HAVE_DESKTOP
  engine::SdlPlatform* window = nullptr;
  if (!opt.headless) {
    engine::SdlPlatform::Options windowOptions;
    // A screenshot must show the same picture every run; a player must never see a stall.
    windowOptions.backgroundTextBakes = opt.screenshot.empty();
    if (const auto size = ParseWindowSize(opt.window)) {
      windowOptions.width = size->width;
      windowOptions.height = size->height;
    }
    engine::SdlPlatform::Failure failure;
    auto platform = engine::SdlPlatform::Create(windowOptions, failure);
    if (!platform && failure.noDisplay) {
      std::fprintf(stderr,
                   "tollivar-bingo: no display found, so no window can open. Run it on a desktop "
                   "(DISPLAY or WAYLAND_DISPLAY set), or use --headless to play without a "
                   "window.\n");
      return 2;
    }
    if (!platform) {
      std::fprintf(stderr, "tollivar-bingo: cannot open a window: %s (try --headless)\n",
                   failure.message.c_str());
      return 1;
    }
    window = platform.get();
    engine.SetPlatform(std::move(platform));
    if (opt.screenshot.empty()) {
      if (auto sound = engine::al::CreateOpenALBackend())
        engine.audio().SetBackend(std::move(sound));
    }
  }
#else
  if (!opt.headless) {
    std::fprintf(stderr, "tollivar-bingo: built without a desktop backend; use --headless\n");
    return 2;
  }
#endif
  if (!engine.platform()) engine.SetPlatform(std::make_unique<platform::HeadlessPlatform>());
  content::RegisterScenes();
  content::CreatePersistentObjects();
  if (opt.room >= 0) Rarevu::Instance().CurrentRoom = static_cast<eRoom>(opt.room);
  if (opt.cards >= 0) RoundIntroState::CardCount = opt.cards;

  int roundsPlayed = 0;
  if (opt.autoplay) {
    auto script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    content::SetAutoPlay(script, [&roundsPlayed](const RoundSummary& s) {
      std::printf("%s\n", s.ToJson().c_str());
      std::fflush(stdout);
      ++roundsPlayed;
    });
  }
  // The bot plays rounds, so it starts at the table unless told otherwise.
  const std::string start =
      !opt.scene.empty() ? opt.scene : (opt.autoplay ? "Game" : content::kStartScene);
  if (!engine::SceneManager::IsRegistered(start)) {
    std::fprintf(stderr, "tollivar-bingo: no scene named '%s'\n", start.c_str());
    return 2;
  }
  engine::SceneManager::LoadScene(start);
  engine.Step(0);  // applies the load

#ifdef TB_HAVE_DESKTOP
  if (window && !opt.screenshot.empty()) {
    // Screenshots run on the fixed frame time, so the same seed gives the same picture.
    while (engine.time() + 1e-6 < opt.screenshotAt) engine.Step(engine.headlessFrameTime());
    return window->SaveScreenshot(opt.screenshot) ? 0 : 1;
  }
#endif

  const bool realTime = !opt.headless;
  const int frames = opt.frames >= 0 ? opt.frames : (opt.headless && opt.rounds < 0 ? 600 : -1);
  FrameClock clock;
  bool paced = false;
#ifdef TB_HAVE_DESKTOP
  paced = window && window->vsync();
#endif
  // The frame-rate target is the game's (the root asks for 60); read it once it has been set.
  FramePacer pacer(realTime && !paced ? engine.targetFrameRate() : 0);
  for (int i = 0; frames < 0 || i < frames; ++i) {
    if (opt.rounds > 0 && roundsPlayed >= opt.rounds) break;
    engine.Step(realTime ? clock.Tick() : engine.headlessFrameTime());
    if (engine.platform()->QuitRequested()) break;
    pacer.Wait();
  }
  return 0;
}

}  // namespace tb::app
