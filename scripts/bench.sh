#!/usr/bin/env bash
# Builds in Release (with the benchmarks), makes the benchmark data, runs every benchmark
# beside its reference on this machine and prints one table.
#   scripts/bench.sh                  build in build-bench/, data in build-bench/bench-data/
#   BUILD_DIR=... scripts/bench.sh    another build folder
# The import's two databases live on tmpfs (/dev/shm; BENCH_IMPORT_DIR chooses another
# folder): on a disk every commit waits for its sync, which hides what the code costs.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$root/build-bench}

need=()
for p in curl time sqlite3; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || need+=("$p")
done
if ((${#need[@]})); then
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${need[@]}" >/dev/null
fi

BUILD_TYPE=Release "$root/scripts/setup.sh" "$build" -DCMAKE_BUILD_TYPE=Release -DZELVANO_BENCH=ON >/dev/null
bin=$build/bench
export QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8

data=$build/bench-data
mkdir -p "$data"
schema=$root/data/schema.sql

# A program folder: data/data.mdb from the schema (and the SQL file given), DownLoad/.
program_folder() {
  local dir=$1 fill=${2:-}
  rm -rf "$dir"
  mkdir -p "$dir/data" "$dir/DownLoad"
  sqlite3 "$dir/data/data.mdb" <"$schema" >/dev/null
  if [ -n "$fill" ]; then sqlite3 "$dir/data/data.mdb" <"$fill"; fi
}

echo "Making the data (once) in $data ..." >&2
if [ ! -f "$data/catalogue/data/ready" ]; then
  program_folder "$data/catalogue" "$root/bench/catalogue.sql"
  touch "$data/catalogue/data/ready"
fi
program_folder "$data/empty"
paper=$data/paper.bin
if [ ! -f "$paper" ] || [ "$(stat -c %s "$paper")" -ne 268435456 ]; then
  head -c 268435456 /dev/urandom >"$paper"
fi
import_base=${BENCH_IMPORT_DIR:-/dev/shm}
[ -d "$import_base" ] || import_base=$data
import_dir=$(mktemp -d "$import_base/zelvano-bench-import.XXXXXX")
server_pid=
cleanup() {
  rm -rf "$import_dir"
  [ -z "$server_pid" ] || kill "$server_pid" 2>/dev/null || true
}
trap cleanup EXIT
program_folder "$import_dir"
sqlite3 "$import_dir/data/reference.mdb" <"$schema" >/dev/null

results=$data/results.txt
: >"$results"
run() { "$@" | tee -a "$results" >&2; }

echo "Catalogue: exam filter, grid scroll, last paper number ..." >&2
(cd "$data/catalogue" && run "$bin/bench_catalogue")

echo "Catalogue import ..." >&2
(cd "$import_dir" && run "$bin/bench_import")

echo "Paper download ..." >&2
"$bin/bench_server" "$paper" >"$data/port" &
server_pid=$!
for _ in $(seq 50); do [ -s "$data/port" ] && break; sleep 0.1; done
url="http://127.0.0.1:$(cat "$data/port")/paper/paper.bin"
program_folder "$data/download"
ours_t=() ours_m=() curl_t=() curl_m=() fetch_t=()
for round in 1 2 3; do
  rm -f "$data/download/DownLoad/"*
  read -r fetch save _ _ < <(cd "$data/download" && /usr/bin/time -f %M -o "$data/mem" "$bin/bench_download" "$url" paper.bin)
  ours_t+=("$(awk -v a="$fetch" -v b="$save" 'BEGIN { print a + b }')")
  fetch_t+=("$fetch")
  ours_m+=("$(cat "$data/mem")")
  t=$(/usr/bin/time -f %M -o "$data/mem" curl -s -o "$data/download/DownLoad/curl.bin" -w '%{time_total}' "$url")
  curl_t+=("$t")
  curl_m+=("$(cat "$data/mem")")
  cmp -s "$paper" "$data/download/DownLoad/paper.bin" || { echo "download differs from the file" >&2; exit 1; }
done
kill "$server_pid" 2>/dev/null || true
server_pid=
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
ot=$(median "${ours_t[@]}") ct=$(median "${curl_t[@]}") ft=$(median "${fetch_t[@]}")
om=$(median "${ours_m[@]}") cm=$(median "${curl_m[@]}")
awk -v ot="$ot" -v ct="$ct" -v ft="$ft" -v om="$om" -v cm="$cm" 'BEGIN {
  mib = 1048576; size = 268435456;
  r = ct / ot;
  printf "RESULT\tpaper download: throughput\t%.0f MiB/s\t%.0f MiB/s (curl)\t%.2fx\t>= 0.8x\t%s\n", size / mib / ot, size / mib / ct, r, (r >= 0.8) ? "yes" : "no";
  limit = size + 64 * mib; peak = om * 1024;
  printf "RESULT\tpaper download: peak memory\t%.1f MiB\t%.1f MiB (curl)\t%.2fx of the file\t<= file + 64 MiB (320 MiB)\t%s\n", peak / mib, cm * 1024 / mib, peak / size, (peak <= limit) ? "yes" : "no";
  printf "NOTE\tpaper download: fetch alone %.3f s (%.0f MiB/s), fetch and save %.3f s, curl %.3f s\n", ft, size / mib / ft, ot, ct;
}' | tee -a "$results" >&2

echo "Start-up ..." >&2
wall() {
  local dir=$1; shift
  local t0 t1
  t0=$(date +%s%N)
  (cd "$dir" && "$@" >/dev/null)
  t1=$(date +%s%N)
  echo $(((t1 - t0) / 1000))
}
full=() empty=() bare=()
for round in 0 1 2 3 4 5; do
  f=$(wall "$data/catalogue" "$bin/bench_startup")
  e=$(wall "$data/empty" "$bin/bench_startup")
  b=$(wall "$data/empty" "$bin/bench_bare_window")
  if [ "$round" -gt 0 ]; then full+=("$f") empty+=("$e") bare+=("$b"); fi
done
fs=$(median "${full[@]}") es=$(median "${empty[@]}") bs=$(median "${bare[@]}")
awk -v f="$fs" -v e="$es" -v b="$bs" 'BEGIN {
  printf "RESULT\tstart-up to the first exam painted\t%.1f ms\t%.1f ms (empty catalogue)\t%.2fx\treport\t-\n", f / 1000, e / 1000, f / e;
  printf "RESULT\tstart-up to the first exam painted\t%.1f ms\t%.1f ms (bare Qt window)\t%.2fx\treport\t-\n", f / 1000, b / 1000, f / b;
}' | tee -a "$results" >&2

echo
echo "Benchmarks, $(date -u +%Y-%m-%d), $(nproc) cores"
echo
echo "| figure | ours | reference | ratio | goal | met |"
echo "|---|---|---|---|---|---|"
grep '^RESULT' "$results" | cut -f2- | sed 's/\t/ | /g; s/^/| /; s/$/ |/'
echo
grep '^NOTE' "$results" | cut -f2- | sed 's/^/- /'
