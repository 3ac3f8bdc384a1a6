// tb_soundgen: makes every clip of the game's sound table into a folder, with a manifest
// ("clips.txt") that the game reads. Clips are made in parallel and kept between builds: a clip
// whose recipe (and the code that makes its kind) has not changed is not made again, and one
// that another build folder (--reuse) has made from the same key is copied from there.
//
//   tb_soundgen --out DIR [--jobs N] [--espeak PATH] [--key-voices K] [--key-effects K]
//               [--key-music K] [--only NAME] [--reuse DIR]

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "ClipTable.h"
#include "Effects.h"
#include "Encode.h"
#include "Music.h"
#include "Voices.h"

namespace fs = std::filesystem;
using namespace soundgen;

namespace {

// Filled once by main and then only read, so the worker threads share it without a lock. A jobs
// value of 0 or less means one thread per hardware thread.
struct Options {
  fs::path out;
  int jobs = 0;
  std::string espeak = "espeak-ng";
  std::string keyVoices, keyEffects, keyMusic;
  std::string only;
  fs::path reuse;
};

// The outcome for one clip. A non-empty error marks failure; cached is also true for a clip copied
// from the reuse folder.
struct Made {
  size_t frames = 0;
  int rate = 0;
  int channels = 0;
  bool cached = false;
  double seconds = 0;  // time spent making it
  std::string error;
};

// Zero padding gives 16 digits for any value, and the 17th byte holds the terminator.
std::string Hex(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(v));
  return buf;
}

// Each byte is XORed in before the multiply, which wraps at 64 bits. Changing either constant
// changes the keys and so makes the clips again.
uint64_t Fnv(const std::string& s) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

// Everything that decides the clip's bytes.
std::string CacheKey(const ClipSpec& c, const Options& o, const std::string& espeakVersion) {
  // The separators keep neighbouring fields apart, so that 1 then 23 does not read like 12 then 3.
  // Only the key option for the clip's own kind goes in: a new --key-music value leaves voices and
  // effects cached.
  std::ostringstream k;
  k << "v1|" << c.index << '|' << c.name << '|' << KindName(c.kind) << '|' << c.file << '|';
  switch (c.kind) {
    case ClipKind::Call:
    case ClipKind::Voice:
      k << o.keyVoices << '|' << espeakVersion << '|' << c.voice.text << '|' << c.voice.voice << '|'
        << c.voice.wordsPerMinute << '|' << c.voice.pitch << '|' << c.voice.wordGap;
      break;
    case ClipKind::Effect:
      k << o.keyEffects;
      break;
    case ClipKind::Music:
      k << o.keyMusic << '|' << MusicRecipeText(c.name);
      break;
  }
  return Hex(Fnv(k.str()));
}

// The cache record beside each clip: its key, then frames, rate and channels.
fs::path KeyPath(const Options& o, const ClipSpec& c) {
  return o.out / "cache" / (c.file + ".key");
}

// Succeeds only when the key matches, the three numbers parse and the clip file itself exists. The
// path must agree with KeyPath, which covers only the output folder. On failure `m` may be partly
// filled, so callers must not use it.
bool ReadCached(const fs::path& dir, const ClipSpec& c, const std::string& key, Made* m) {
  std::ifstream in(dir / "cache" / (c.file + ".key"));
  std::string k;
  if (!(in >> k) || k != key) return false;
  if (!(in >> m->frames >> m->rate >> m->channels)) return false;
  std::error_code ec;
  if (!fs::exists(dir / c.file, ec)) return false;
  m->cached = true;
  return true;
}

// The layout has to stay in step with the order in which ReadCached extracts the fields.
void WriteCached(const Options& o, const ClipSpec& c, const std::string& key, const Made& m) {
  std::ofstream out(KeyPath(o, c), std::ios::trunc);
  out << key << '\n' << m.frames << ' ' << m.rate << ' ' << m.channels << '\n';
}

// The clip as the --reuse folder made it from the same key, copied here.
bool CopyReused(const Options& o, const ClipSpec& c, const std::string& key, Made* m) {
  std::error_code ec;
  // When both options name the same folder there is nothing to gain, as ReadCached has already
  // looked there.
  if (o.reuse.empty() || fs::equivalent(o.reuse, o.out, ec)) return false;
  Made r;
  if (!ReadCached(o.reuse, c, key, &r)) return false;
  fs::copy_file(o.reuse / c.file, o.out / c.file, fs::copy_options::overwrite_existing, ec);
  if (ec) return false;
  // Recording the key here lets the next run find the clip in its own cache, without the reuse
  // folder.
  WriteCached(o, c, key, r);
  *m = r;
  return true;
}

// True for an empty buffer, so MakeClip tests for emptiness first.
bool Finite(const Buffer& b) {
  return std::all_of(b.begin(), b.end(), [](float v) { return std::isfinite(v); });
}

// Makes one clip from scratch and writes its file. Frames, rate and channels are set only after
// the write succeeds; each early return before that leaves a message in error.
Made MakeClip(const ClipSpec& c, const Options& o) {
  Made m;
  const fs::path path = o.out / c.file;
  switch (c.kind) {
    case ClipKind::Call:
    case ClipKind::Voice: {
      int rate = 0;
      Buffer b = Speak(o.espeak, c.voice, &rate, &m.error);
      if (b.empty()) return m;
      if (!Finite(b)) {
        m.error = "not a number in the samples";
        return m;
      }
      if (!WriteWav(path, b, rate, &m.error)) return m;
      m.frames = b.size();
      m.rate = rate;
      m.channels = 1;
      break;
    }
    case ClipKind::Effect: {
      Buffer b = MakeEffect(c.name);
      if (b.empty()) {
        m.error = "no recipe";
        return m;
      }
      if (!Finite(b)) {
        m.error = "not a number in the samples";
        return m;
      }
      if (!WriteWav(path, b, kEffectRate, &m.error)) return m;
      m.frames = b.size();
      m.rate = kEffectRate;
      m.channels = 1;
      break;
    }
    case ClipKind::Music: {
      Stereo s = MakeMusic(c.name);
      if (s.size() == 0) {
        m.error = "no song";
        return m;
      }
      if (!Finite(s.l) || !Finite(s.r)) {
        m.error = "not a number in the samples";
        return m;
      }
      if (!WriteOggVorbis(path, s, kMusicRate, 0.3f, &m.error)) return m;
      m.frames = s.size();
      m.rate = kMusicRate;
      m.channels = 2;
      break;
    }
  }
  return m;
}

int Usage() {
  std::fprintf(stderr,
               "usage: tb_soundgen --out DIR [--jobs N] [--espeak PATH] [--key-voices K] "
               "[--key-effects K] [--key-music K] [--only NAME] [--reuse DIR]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the option's value and moves `i` past it; false when there is
    // none.
    auto value = [&](std::string* v) {
      if (i + 1 >= argc) return false;
      *v = argv[++i];
      return true;
    };
    std::string v;
    bool ok = true;
    // With its value missing, this test fails and control falls through the chain to the final
    // else, which prints the usage.
    if (a == "--out" && (ok = value(&v))) {
      o.out = v;
    } else if (a == "--jobs" && (ok = value(&v))) {
      // Text that is not a number becomes 0 and so selects the default thread count.
      o.jobs = std::atoi(v.c_str());
    } else if (a == "--espeak") {
      ok = value(&o.espeak);
    } else if (a == "--key-voices") {
      ok = value(&o.keyVoices);
    } else if (a == "--key-effects") {
      ok = value(&o.keyEffects);
    } else if (a == "--key-music") {
      ok = value(&o.keyMusic);
    } else if (a == "--only") {
      ok = value(&o.only);
    } else if (a == "--reuse" && (ok = value(&v))) {
      o.reuse = v;
    } else {
      return Usage();
    }
    if (!ok) return Usage();
  }
  if (o.out.empty()) return Usage();
  std::error_code ec;
  // Creating the cache subfolder creates the output folder as its parent.
  fs::create_directories(o.out / "cache", ec);
  if (ec) {
    std::fprintf(stderr, "tb_soundgen: cannot create %s: %s\n", o.out.c_str(),
                 ec.message().c_str());
    return 1;
  }

  const auto& table = ClipTable();
  // Asked once, before the pool starts, because the answer goes into the key of each spoken clip.
  const std::string espeakVersion = EspeakVersion(o.espeak);
  // The slow ones first, so the pool ends together.
  std::vector<size_t> order(table.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // True sorts ahead of false here, so music comes first; the stable sort keeps table order within
  // both groups.
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
    return (table[a].kind == ClipKind::Music) > (table[b].kind == ClipKind::Music);
  });
  if (!o.only.empty()) {
    order.erase(std::remove_if(order.begin(), order.end(),
                               [&](size_t i) { return table[i].name != o.only; }),
                order.end());
  }

  // One slot per table entry, never resized. Each worker writes only the slots it drew, so no lock
  // is needed.
  std::vector<Made> made(table.size());
  std::atomic<size_t> next{0};
  auto worker = [&] {
    for (;;) {
      // The atomic increment hands out each position once; a worker stops when it draws one past
      // the end.
      const size_t k = next.fetch_add(1);
      if (k >= order.size()) return;
      const ClipSpec& c = table[order[k]];
      const std::string key = CacheKey(c, o, espeakVersion);
      Made& m = made[order[k]];
      // Cheapest source first: the clip already here, then a copy from the reuse folder, and only
      // then making it.
      if (ReadCached(o.out, c, key, &m) || CopyReused(o, c, key, &m)) continue;
      const auto t0 = std::chrono::steady_clock::now();
      m = MakeClip(c, o);
      m.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      // A failed clip gets no new key, so the next run tries it again.
      if (m.error.empty()) WriteCached(o, c, key, m);
    }
  };
  int jobs =
      o.jobs > 0 ? o.jobs : static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  // More threads than clips would sit idle; the inner max keeps the count at 1 when the order is
  // empty.
  jobs = std::min<int>(jobs, static_cast<int>(std::max<size_t>(1, order.size())));
  std::vector<std::thread> pool;
  for (int i = 0; i < jobs; ++i) pool.emplace_back(worker);
  for (auto& t : pool) t.join();

  int failed = 0, fresh = 0;
  double busy = 0;
  for (size_t i : order) {
    if (!made[i].error.empty()) {
      std::fprintf(stderr, "tb_soundgen: %s: %s\n", table[i].name.c_str(), made[i].error.c_str());
      ++failed;
    } else if (!made[i].cached) {
      ++fresh;
      busy += made[i].seconds;
    }
  }
  if (failed) return 1;
  // With --only, the other slots were never filled, so the manifest is left as it was.
  if (!o.only.empty()) return 0;

  // The manifest: one line per clip, tab-separated; written last, so it only exists when every
  // clip does.
  std::ostringstream manifest;
  manifest << "# index\tname\tkind\tfile\tframes\trate\tchannels\n";
  // Walks the table and not `order`, so the lines keep table order whatever the pool did.
  for (size_t i = 0; i < table.size(); ++i) {
    const ClipSpec& c = table[i];
    manifest << c.index << '\t' << c.name << '\t' << KindName(c.kind) << '\t' << c.file << '\t'
             << made[i].frames << '\t' << made[i].rate << '\t' << made[i].channels << '\n';
  }
  // The text goes to a temporary name first and the rename puts it in place, so a reader does not
  // meet a half-written manifest. The inner scope closes the stream before the rename.
  const fs::path tmp = o.out / "clips.txt.tmp";
  {
    std::ofstream f(tmp, std::ios::trunc);
    f << manifest.str();
    if (!f) {
      std::fprintf(stderr, "tb_soundgen: cannot write %s\n", tmp.c_str());
      return 1;
    }
  }
  fs::rename(tmp, o.out / "clips.txt", ec);
  if (ec) {
    std::fprintf(stderr, "tb_soundgen: cannot write the manifest: %s\n", ec.message().c_str());
    return 1;
  }
  std::printf("tb_soundgen: %zu clips (%d made, %.1f s of work on %d threads)\n", table.size(),
              fresh, busy, jobs);
  return 0;
}
