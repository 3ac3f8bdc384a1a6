#include "app/App.h"

#include <unistd.h>
#include <CLI/CLI.hpp>

#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "content/GameScene.h"
#include "content/PowerupSchedule.h"
#include "content/Scenes.h"
#include "engine/DataDirectory.h"
#include "engine/Engine.h"
#include "engine/Http.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Scene.h"
#include "engine/Settings.h"
#include "engine/Startup.h"
#include "engine/Time.h"
#include "online/BundleBuild.h"
#include "online/BundleConfig.h"
#include "online/OnlineSettings.h"
#include "platform/headless/HeadlessPlatform.h"
#include "platform/net/CurlHttpClient.h"
#include "platform/social/GraphSocialSdk.h"
#include "platform/store/SandboxStoreSdk.h"
#include "root/Rarevu.h"
#include "root/SaveFiles.h"
#include "round/AutoPlayer.h"
#include "round/RoundIntroState.h"
#include "screens/FrontEndAutoPlayer.h"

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
  std::string config;
  bool offline = false;
  std::string scene;
  std::string screenshot;
  double screenshotAt = 0;
  bool autoplay = false;
  int rounds = -1;
  int room = -1;
  int cards = -1;
  bool sound = false;
  std::string powerup;
  double powerupAt = 0;
  std::string window;
  std::string logLevel;
  bool exitWhenReady = false;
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

// `text` as a whole number from `lo` to `hi`; otherwise nothing, with a plain message in
// `error`. No sign for unsigned types, no fraction, no exponent, nothing after the digits.
template <typename T>
std::optional<T> WholeNumber(std::string_view option, const std::string& text, T lo, T hi,
                             std::string& error) {
  T value{};
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end || value < lo || value > hi) {
    error = std::string(option) + " must be a whole number from " + std::to_string(lo) + " to " +
            std::to_string(hi) + " (got \"" + text + "\")";
    return std::nullopt;
  }
  return value;
}

// `text` as seconds from 0 to `hi`; otherwise nothing, with a plain message in `error`.
std::optional<double> Seconds(std::string_view option, const std::string& text, double hi,
                              std::string& error) {
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (text.empty() || ec != std::errc{} || ptr != end || !std::isfinite(value) || value < 0 ||
      value > hi) {
    error = std::string(option) + " must be a number of seconds from 0 to " +
            std::to_string(static_cast<int64_t>(hi)) + " (got \"" + text + "\")";
    return std::nullopt;
  }
  return value;
}

// A game that cannot save would lose every round played; better to say so before the first.
bool CanCreateFilesIn(const std::string& dir, std::string& why) {
  std::string name = (std::filesystem::path(dir) / ".write-check-XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    why = "cannot save in " + dir + ": " + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(name.c_str());
  return true;
}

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

// The server addresses, the HTTP client, the social network and the store. Offline, the engine
// keeps its client that fails every request, and there is no social network or store.
void SetUpOnlineServices(engine::Engine& engine, const Options& opt) {
  OnlineSettings& online = OnlineSettings::Current();
  if (!opt.config.empty()) OnlineSettings::LoadConfigFile(opt.config, online);
  online.offline = opt.offline;
  BundleConfig::SetBuildCrc(kBundle2Crc);
  if (opt.offline) {
    engine::Log::Info("Offline: no online services");
    return;
  }
  auto http = engine::net::CreateCurlHttpClient();
  if (!http) return;
  engine.SetHttpClient(std::move(http));
  engine::social::GraphSocialSdk::Config social;
  social.graphUrl = [] { return OnlineSettings::Current().graphUrl; };
  engine.SetSocialSdk(std::make_shared<engine::social::GraphSocialSdk>(social));
  engine::store::SandboxStoreSdk::Config store;
  store.storeUrl = [] { return OnlineSettings::Current().storeUrl; };
  store.token = [] { return engine::Settings::Global().GetString("FacebookToken"); };
  engine.SetStoreSdk(std::make_shared<engine::store::SandboxStoreSdk>(store));
}

// A save sent in the last frames (a round's settlement right before the game quits) still
// reaches the server: requests in flight get a few seconds to finish before the engine goes.
void FinishRequestsInFlight(engine::Engine& engine, double limitSeconds) {
  engine::HttpClient& http = engine.http();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::duration<double>(limitSeconds);
  while (http.InFlight() > 0 && std::chrono::steady_clock::now() < deadline) {
    http.Poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// One file per way of starting: the menu's texts are not a round's.
std::string StartTextSizesFile(const std::string& scene) {
  std::string name;
  for (const char c : scene) {
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  }
  return "text-sizes-" + (name.empty() ? std::string("menu") : name) + ".txt";
}

// The command line with "--name=" split into "--name" and an empty value, or the option that
// lacks its value. CLI11 fills a value left out from the next argument, even another option:
// "--config --offline" would read a file named "--offline" and play online.
std::optional<std::string> NormaliseValues(CLI::App& cli, int argc, char** argv,
                                           std::vector<std::string>& out) {
  out.assign(argv, argv + argc);
  for (size_t i = 1; i < out.size(); ++i) {
    if (out[i] == "--") break;
    if (out[i].rfind("--", 0) != 0) continue;
    const size_t eq = out[i].find('=');
    const std::string name = out[i].substr(0, eq);
    const CLI::Option* option = cli.get_option_no_throw(name);
    if (!option || option->get_items_expected_min() == 0) continue;
    if (eq == std::string::npos) {
      if (i + 1 == out.size() || out[i + 1].rfind("--", 0) == 0) return name;
      ++i;
    } else if (eq + 1 == out[i].size()) {
      out[i] = name;
      out.insert(out.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::string());
      ++i;
    }
  }
  return std::nullopt;
}

}  // namespace

int Run(int argc, char** argv) {
  engine::startup::Begin();
  CLI::App cli{"Tollivar Bingo: an arcade bingo game"};
  Options opt;
  // Numbers are read as text and checked below, so that every bad value gets a plain message.
  std::string framesText, seedText, roundsText, roomText, cardsText, screenshotAtText,
      powerupAtText;
  cli.add_flag("--headless", opt.headless, "Run without a window or sound, at full speed");
  cli.add_option("--frames", framesText, "Run this many frames, then exit");
  cli.add_option("--seed", seedText,
                 "Seed of the random source, 0 to 2^64 - 1 (default: the time)");
  cli.add_option("--data-dir", opt.dataDir, "Directory of the save files and settings");
  cli.add_option("--config", opt.config,
                 "JSON file with the server addresses (saveGameUrl, inviteUrl, graphUrl, storeUrl, "
                 "bundleUrl, webUrl)");
  cli.add_flag("--offline", opt.offline, "Send nothing: every online operation fails at once");
  cli.add_option("--scene", opt.scene, "Start in this scene instead of the boot screen");
  cli.add_flag("--autoplay", opt.autoplay,
               "A bot plays the rounds; headless, one JSON line per round on stdout");
  cli.add_option("--rounds", roundsText, "With --autoplay: play this many rounds, then exit");
  cli.add_flag("--sound", opt.sound,
               "With --headless: play the sound on the audio device, frames paced to the clock "
               "(the same frames as a plain headless run, so a seed gives the same round)");
  cli.add_option("--room", roomText, "Room of the round (0 to 15)");
  cli.add_option("--cards", cardsText, "Cards of the round (3 to 10)");
  auto* powerup = cli.add_option("--powerup", opt.powerup,
                                 "Use this powerup (its code name, e.g. TimeWarp) during play");
  cli.add_option("--powerup-at", powerupAtText,
                 "Seconds of play before --powerup is used (0 to 86400)")
      ->needs(powerup);
  cli.add_option("--window", opt.window,
                 "Window size in pixels, WIDTHxHEIGHT, each side 64 to 16384 (default 1280x720)");
  auto* shot = cli.add_option("--screenshot", opt.screenshot,
                              "Write a PNG of the frame at --screenshot-at seconds, then exit");
  cli.add_option("--screenshot-at", screenshotAtText, "Game time of the screenshot (seconds)")
      ->needs(shot);
  cli.add_option("--log-level", opt.logLevel,
                 "Lowest level of the log lines written: debug (with the start-up phases and "
                 "their times), info (default), warning or error")
      ->check(CLI::IsMember({"debug", "info", "warning", "error"}));
  cli.add_flag("--exit-when-ready", opt.exitWhenReady,
               "Exit after the first frame of the first scene past the boot screen (start-up "
               "timing)");
  std::vector<std::string> args;
  if (const auto missing = NormaliseValues(cli, argc, argv, args)) {
    std::fprintf(stderr, "tollivar-bingo: %s needs a value\n", missing->c_str());
    return 2;
  }
  std::vector<char*> argPointers;
  for (std::string& a : args) argPointers.push_back(a.data());
  try {
    cli.parse(static_cast<int>(argPointers.size()), argPointers.data());
  } catch (const CLI::ParseError& e) {
    const int code = cli.exit(e);
    return code == 0 ? 0 : 2;
  }
  constexpr int kMaxInt = std::numeric_limits<int>::max();
  std::string problem;
  bool ok = true;
  auto check = [&](auto parsed, auto& field) {
    if (!ok) return;
    if (parsed) {
      field = *parsed;
    } else {
      ok = false;
    }
  };
  if (cli.count("--frames") > 0) {
    check(WholeNumber<int>("--frames", framesText, 0, kMaxInt, problem), opt.frames);
  }
  if (cli.count("--seed") > 0) {
    check(
        WholeNumber<uint64_t>("--seed", seedText, 0, std::numeric_limits<uint64_t>::max(), problem),
        opt.seed);
    opt.seedGiven = true;
  }
  if (cli.count("--rounds") > 0) {
    check(WholeNumber<int>("--rounds", roundsText, 1, kMaxInt, problem), opt.rounds);
  }
  if (cli.count("--room") > 0) {
    check(WholeNumber<int>("--room", roomText, 0, 15, problem), opt.room);
  }
  if (cli.count("--cards") > 0) {
    check(WholeNumber<int>("--cards", cardsText, 3, 10, problem), opt.cards);
  }
  if (cli.count("--screenshot-at") > 0) {
    check(Seconds("--screenshot-at", screenshotAtText, 86400, problem), opt.screenshotAt);
  }
  if (cli.count("--powerup-at") > 0) {
    check(Seconds("--powerup-at", powerupAtText, 86400, problem), opt.powerupAt);
  }
  // Without the bot no round ends by itself: the game would wait for the count forever.
  if (ok && cli.count("--rounds") > 0 && !opt.autoplay) {
    problem = "--rounds needs --autoplay";
    ok = false;
  }
  if (ok && cli.count("--window") > 0 && !ParseWindowSize(opt.window)) {
    problem = "--window must be WIDTHxHEIGHT with each side from 64 to 16384 (got \"" + opt.window +
              "\")";
    ok = false;
  }
  // An empty name would silently mean "none given".
  for (const char* name : {"--scene", "--powerup", "--config", "--screenshot"}) {
    if (ok && cli.count(name) > 0 && cli[name]->as<std::string>().empty()) {
      problem = std::string(name) + " needs a name (got \"\")";
      ok = false;
    }
  }
  if (ok && opt.headless && !opt.screenshot.empty()) {
    problem = "--screenshot needs a renderer; drop --headless";
    ok = false;
  }
  if (ok && cli.count("--data-dir")) {
    std::string why;
    if (opt.dataDir.empty()) {
      problem = "--data-dir needs a directory";
      ok = false;
    } else if (!engine::DataDirectory::CreatePrivate(opt.dataDir, &why) ||
               !CanCreateFilesIn(opt.dataDir, why)) {
      problem = "--data-dir: " + why;
      ok = false;
    }
  }
  if (!ok) {
    std::fprintf(stderr, "tollivar-bingo: %s\n", problem.c_str());
    return 2;
  }

#ifdef TB_HAVE_DESKTOP
  // The GL driver loads while the rest of the start, which needs none, runs.
  std::unique_ptr<engine::DriverPreload> driverPreload;
  if (!opt.headless) driverPreload = engine::SdlPlatform::PreloadDriver();
#endif
  if (opt.logLevel == "debug") engine::Log::SetMinLevel(engine::LogLevel::Debug);
  if (opt.logLevel == "warning") engine::Log::SetMinLevel(engine::LogLevel::Warning);
  if (opt.logLevel == "error") engine::Log::SetMinLevel(engine::LogLevel::Error);
  engine::startup::Mark("command line read");
  engine::Random::InitState(opt.seedGiven ? opt.seed : static_cast<uint64_t>(std::time(nullptr)));
  if (!opt.dataDir.empty()) engine::DataDirectory::SetOverride(opt.dataDir);

  // One game per data directory: a second one would save over the first one's record. The
  // lock lives until the process ends, however it ends.
  const auto dataDir = engine::DataDirectory::path();
  DirectoryLock dataLock;
  std::string lockProblem;
  switch (DirectoryLock::Acquire(dataDir, dataLock, &lockProblem)) {
    case DirectoryLock::Result::Acquired:
      SaveFiles(dataDir).RemoveStaleTemporaries();
      break;
    case DirectoryLock::Result::Busy:
      std::fprintf(stderr,
                   "tollivar-bingo: another Tollivar Bingo is already running with %s; close it "
                   "first\n",
                   dataDir.c_str());
      return 1;
    case DirectoryLock::Result::Failed:
      // Play on: saves still work, only a second instance would not be noticed.
      engine::Log::Warning("Data directory not locked: " + lockProblem);
      break;
  }

  engine::startup::Mark("data directory locked");

  engine::Engine engine;
#ifdef TB_HAVE_DESKTOP
  std::future<std::unique_ptr<engine::AudioBackend>> soundOpening;
  engine::SdlPlatform* window = nullptr;
  if (!opt.headless) {
    engine::SdlPlatform::Options windowOptions;
    // A screenshot must show the same picture every run; a player must never see a stall.
    windowOptions.backgroundTextBakes = opt.screenshot.empty();
    windowOptions.programCache = dataDir / "cache" / "programs";
    windowOptions.startTextSizes = dataDir / "cache" / StartTextSizesFile(opt.scene);
    windowOptions.driverPreload = driverPreload.get();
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
  }
#else
  if (!opt.headless) {
    std::fprintf(stderr, "tollivar-bingo: built without a desktop backend; use --headless\n");
    return 2;
  }
#endif
  if (!engine.platform()) engine.SetPlatform(std::make_unique<platform::HeadlessPlatform>());
  // Nobody sees a headless run's frames: looks-only work is skipped. TB_HEADLESS_POSES=1 keeps
  // it, so a test can show that skipping it changes no round.
  const char* poses = std::getenv("TB_HEADLESS_POSES");
  engine.SetDrawing(!opt.headless || (poses && std::string_view(poses) == "1"));
#ifdef TB_HAVE_DESKTOP
  if (opt.headless && opt.sound) {
    if (auto sound = engine::al::CreateOpenALBackend()) engine.audio().SetBackend(std::move(sound));
  }
#endif
  engine::startup::Mark("platform and sound");
  SetUpOnlineServices(engine, opt);
  content::RegisterScenes();
  content::CreatePersistentObjects();
  engine::startup::Mark("online services and persistent objects");
  if (opt.room >= 0) Rarevu::Instance().CurrentRoom = static_cast<eRoom>(opt.room);
  if (opt.cards >= 0) RoundIntroState::CardCount = opt.cards;
  // The front end's bot keeps a room or card count chosen on the command line.
  FrontEndAutoPlayer::PinnedRoom = opt.room;
  FrontEndAutoPlayer::PinnedCards = opt.cards;
  if (!opt.powerup.empty()) {
    const auto p = content::PowerupSchedule::FromName(opt.powerup);
    if (!p) {
      std::fprintf(stderr, "tollivar-bingo: no powerup named '%s'\n", opt.powerup.c_str());
      return 2;
    }
    content::SetScheduledPowerup(*p, static_cast<float>(opt.powerupAt), opt.autoplay);
  }

  // The bot goes through the front end like a player; a room or card count given on the command
  // line starts its first round at the table straight away.
  const bool pinnedRound = opt.room >= 0 || opt.cards >= 0;
  const std::string start = !opt.scene.empty()
                                ? opt.scene
                                : (opt.autoplay && pinnedRound ? "Game" : content::kStartScene);
  if (!engine::SceneManager::IsRegistered(start)) {
    std::fprintf(stderr, "tollivar-bingo: no scene named '%s'\n", start.c_str());
    return 2;
  }
  // Elsewhere the bot finds no way to a round and --rounds would wait for ever.
  if (opt.autoplay && !content::AutoPlayStartsIn(start)) {
    std::fprintf(stderr,
                 "tollivar-bingo: --autoplay cannot play from the scene '%s' (it starts from Boot, "
                 "MainMenu, StageSelect, BuyCards, Game or RoundOver)\n",
                 start.c_str());
    return 2;
  }

  int roundsPlayed = 0;
  if (opt.autoplay) {
    auto script = std::make_shared<engine::ScriptedInput>();
    engine.SetInputDriver(script);
    // A round's line is printed once its settlement has saved.
    content::SetAutoPlay(script, nullptr, [&roundsPlayed](const std::string& line) {
      std::printf("%s\n", line.c_str());
      std::fflush(stdout);
      ++roundsPlayed;
    });
    // The bot's rounds settle into the player's own record. Nobody watches a headless bot: its
    // saves reach the disk by each round's line, not before each award is shown.
    Rarevu::Instance().SetWatched(!opt.headless);
    Rarevu::Instance().LoadGame();
  }
  // A round started directly plays with the player's record (its sound switches among it);
  // through the boot screen the main menu reads it.
  if (start != content::kStartScene) Rarevu::Instance().LoadGame();
  engine::SceneManager::LoadScene(start);
  // Applies the load; the first loop frame draws it, so the start path rasterises it once.
  engine.Step(0, false);
  engine::startup::Mark("scene " + start + " built");
  // The bot sets off once the start-up requests (the products, the bundle) have been answered,
  // as a player at the menu would: a short run then never ends before the bundle is in, however
  // slow the server. Each request ends by its own time-out; the limit only bounds a hang.
  if (opt.autoplay) FinishRequestsInFlight(engine, 180.0);

#ifdef TB_HAVE_DESKTOP
  if (window && !opt.screenshot.empty()) {
    // Screenshots run on the fixed frame time, so the same seed gives the same picture.
    // SIGTERM/SIGINT reach the platform as a quit request, as a closed window does.
    while (engine.time() + 1e-6 < opt.screenshotAt) {
      engine.Step(engine.headlessFrameTime());
      if (engine.platform()->QuitRequested()) {
        std::fprintf(stderr,
                     "tollivar-bingo: asked to quit before --screenshot-at; no "
                     "screenshot written\n");
        FinishRequestsInFlight(engine, 3.0);
        return 1;
      }
    }
    return window->SaveScreenshot(opt.screenshot) ? 0 : 1;
  }
#endif

  const bool realTime = !opt.headless;
  // A headless run with sound keeps its fixed frames but paces them to the clock.
  const bool soundPaced = opt.headless && opt.sound;
  const int frames = opt.frames >= 0 ? opt.frames : (opt.headless && opt.rounds < 0 ? 600 : -1);
  FrameClock clock;
  const auto pacedStart = std::chrono::steady_clock::now();
  bool paced = false;
#ifdef TB_HAVE_DESKTOP
  paced = window && window->vsync();
#endif
  // The frame-rate target is the game's (the root asks for 60); read it once it has been set.
  FramePacer pacer(realTime && !paced ? engine.targetFrameRate() : 0);
  // The first frame past the boot screen is the one a player can act on.
  bool ready = false;
#ifdef TB_HAVE_DESKTOP
  constexpr int kSoundOpenFrame = 30;
  bool soundAsked = false;
#endif
  for (int i = 0; frames < 0 || i < frames; ++i) {
    if (opt.rounds > 0 && roundsPlayed >= opt.rounds) break;
#ifdef TB_HAVE_DESKTOP
    // Opening the audio device takes milliseconds of CPU the first frames need: it starts once
    // a player can act (or a slow boot screen has had its frames), and the sound joins when it
    // is open (a clip already playing starts over on it).
    if (window && opt.screenshot.empty() && !soundAsked && (ready || i >= kSoundOpenFrame)) {
      soundAsked = true;
      soundOpening =
          std::async(std::launch::async, [] { return engine::al::CreateOpenALBackend(); });
    }
    if (soundOpening.valid() &&
        soundOpening.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      if (auto sound = soundOpening.get()) engine.audio().SetBackend(std::move(sound));
    }
#endif
    engine.Step(realTime ? clock.Tick() : engine.headlessFrameTime());
    if (engine.platform()->QuitRequested()) break;
    if (!ready) engine::startup::Mark("frame " + std::to_string(i + 1));
    if (!ready && engine.activeScene().name() != content::kStartScene) {
      ready = true;
      engine::startup::Mark("first frame of " + engine.activeScene().name());
#ifdef TB_HAVE_DESKTOP
      if (window) window->SaveStartTextSizes();
#endif
      if (opt.exitWhenReady) break;
    }
    if (soundPaced) {
      std::this_thread::sleep_until(
          pacedStart +
          std::chrono::duration<double>((i + 1) * static_cast<double>(engine.headlessFrameTime())));
    }
    pacer.Wait();
  }
  FinishRequestsInFlight(engine, 3.0);
  return 0;
}

}  // namespace tb::app
