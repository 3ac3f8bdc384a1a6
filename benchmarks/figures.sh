#!/usr/bin/env bash
# The game's speed figures side by side with their targets:
#   start-up to the main menu and to a 10-card round's first frame (whole process, hyperfine, on
#   software OpenGL under Xvfb when there is no display), scene loads, a 10-card round's frames,
#   the save-file read against mono's, and the headless bot's rounds per second (whole process,
#   CPU time).
# usage: benchmarks/figures.sh [BUILD_DIR]   (default build/default; run the default build first)
# CPU=N pins every run to core N (default 2). RUNS=N start-up runs per figure (default 10).
# BASELINE_MEDIAN_US: the median frame before this work, the median's target (default 8.6, as
# measured on this machine at 06:55 UTC on 24 Dec 2026, load average 12.6).
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${1:-$here/build/default}
game=$build/bin/tollivar-bingo
cpu=${CPU:-2}
runs=${RUNS:-10}
baseline_median=${BASELINE_MEDIAN_US:-8.6}
pin=(taskset -c "$cpu")
for tool in hyperfine python3 taskset; do
  command -v "$tool" >/dev/null || { echo "figures: needs $tool" >&2; exit 2; }
done
[ -x "$game" ] || { echo "figures: no game at $game (build the default preset)" >&2; exit 2; }
work=$(mktemp -d)
xvfb=""
cleanup() {
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
if [ -z "${DISPLAY:-}" ]; then
  command -v Xvfb >/dev/null || { echo "figures: no DISPLAY and no Xvfb" >&2; exit 2; }
  export DISPLAY=:$((150 + RANDOM % 50))
  Xvfb "$DISPLAY" -screen 0 1280x720x24 >/dev/null 2>&1 &
  xvfb=$!
  sleep 1
fi
export LIBGL_ALWAYS_SOFTWARE=1
load() { cut -d' ' -f1-3 /proc/loadavg; }

# ---- Start-up: whole processes that exit after the first frame a player can act on.
startup() {  # name, extra arguments...
  local name=$1
  shift
  local dir=$work/data-$name
  mkdir -p "$dir"
  hyperfine -N -w 2 -r "$runs" --export-json "$work/$name.json" \
    "${pin[*]} $game --offline --data-dir $dir --exit-when-ready $*" >/dev/null 2>&1
  python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print("%.1f %.1f %.1f" % (r["median"]*1000, r["min"]*1000, (r["user"]+r["system"])*1000))' "$work/$name.json"
}
echo "load average before: $(load)"
read -r menu_ms menu_min menu_cpu < <(startup menu)
menu_load=$(load)
read -r game_ms game_min game_cpu < <(startup game --scene Game --cards 10)
game_load=$(load)

# ---- Google Benchmark figures.
bench() {  # binary, filter
  "${pin[@]}" "$build/bench/$1" --benchmark_filter="$2" --benchmark_format=json 2>/dev/null
}
bench bench_scenes BM_SceneLoads >"$work/scenes.json"
scenes_load=$(load)
bench bench_round BM_FrameDuringTenCardRound >"$work/round.json"
round_load=$(load)
bench bench_record BM_NrbfReadAgainstMono >"$work/record.json" || true
record_load=$(load)

# ---- The bot: whole process, 20 ten-card rounds, CPU time.
bot_dir=$work/data-bot
mkdir -p "$bot_dir"
/usr/bin/time -f "%U %S" -o "$work/bot.time" "${pin[@]}" "$game" --headless --autoplay --offline \
  --seed 3 --rounds 20 --cards 10 --data-dir "$bot_dir" >"$work/bot.out" 2>/dev/null
bot_load=$(load)

python3 - "$work" "$menu_ms" "$menu_min" "$menu_cpu" "$menu_load" "$game_ms" "$game_min" \
  "$game_cpu" "$game_load" "$scenes_load" "$round_load" "$record_load" "$bot_load" \
  "$baseline_median" <<'EOF'
import json, sys
(work, menu_ms, menu_min, menu_cpu, menu_load, game_ms, game_min, game_cpu, game_load,
 scenes_load, round_load, record_load, bot_load, baseline) = sys.argv[1:]
def counters(name):
    try:
        b = json.load(open(f"{work}/{name}.json"))["benchmarks"]
        return b[0] if b and "error_message" not in b[0] else {}
    except Exception:
        return {}
rows = []
def row(what, value, target, ok, unit, load):
    rows.append((what, value, unit, target, "yes" if ok else "NO", load))
row("start-up to main menu (median; min)", f"{float(menu_ms):.0f}; {float(menu_min):.0f}",
    "< 200", float(menu_ms) < 200, "ms", menu_load)
row("start-up to 10-card round (median; min)", f"{float(game_ms):.0f}; {float(game_min):.0f}",
    "< 250", float(game_ms) < 250, "ms", game_load)
s = counters("scenes")
worst = max([v for k, v in s.items() if k.endswith("_ms") and isinstance(v, float)] or [0])
for scene in ("Boot", "MainMenu", "Game", "RoundOver"):
    f, l = s.get(f"first_{scene}_ms", float("nan")), s.get(f"later_{scene}_ms", float("nan"))
    row(f"scene load {scene} (first; later)", f"{f:.1f}; {l:.1f}", "< 20", max(f, l) < 20, "ms",
        scenes_load)
r = counters("round")
med = r.get("median_us", float("nan"))
# The worst frame over the bot's own round and a round with each powerup forced.
try:
    rounds = [b for b in json.load(open(f"{work}/round.json"))["benchmarks"]
              if "error_message" not in b]
except Exception:
    rounds = []
worst = max(rounds, key=lambda b: b.get("max_us", 0), default={})
mx = worst.get("max_us", float("nan"))
row(f"10-card round: worst frame ({worst.get('name', '?').split('/')[1] if worst else '?'})",
    f"{mx:.0f}", "< 250", mx < 250, "us", round_load)
allocs = max((b.get("max_frame_allocs", 0) for b in rounds), default=float("nan"))
row("10-card round: most allocations in a frame", f"{allocs:.0f}", "0", allocs == 0, "", round_load)
row("10-card round: median frame", f"{med:.1f}", f"<= {baseline}", med <= float(baseline), "us",
    round_load)
c = counters("record")
tf = c.get("times_faster", float("nan"))
row("MS-NRBF read vs mono (times faster)", f"{tf:.0f} (mono {c.get('mono_us', float('nan')):.0f} us)",
    ">= 100", tf >= 100, "x", record_load)
rounds = sum(1 for line in open(f"{work}/bot.out") if line.strip())
user, system = map(float, open(f"{work}/bot.time").read().split()[-2:])
rate = rounds / max(user + system, 1e-9)
row("headless bot, 10-card rounds per CPU second", f"{rate:.1f} ({rounds} in {user+system:.2f} s)",
    ">= 100", rate >= 100, "/s", bot_load)
w = max(len(x[0]) for x in rows)
print(f"{'figure':<{w}}  {'measured':>28}  unit  {'target':>8}  met  load average")
for what, value, unit, target, ok, load in rows:
    print(f"{what:<{w}}  {value:>28}  {unit:<4}  {target:>8}  {ok:<3}  {load}")
EOF
