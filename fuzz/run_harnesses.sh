#!/usr/bin/env bash
# Runs the input fuzzing harnesses of a -DPMX_FUZZ=ON build.
#   fuzz/run_harnesses.sh BUILD_DIR SECONDS [PARALLEL] [HARNESS...]
# Each harness starts from the files of the fixtures and examples that its
# reader reads (and fuzz/seeds/), for SECONDS seconds, PARALLEL harnesses at
# a time (default 4). Findings (crash-*, timeout-*, oom-*, leak-*) go to
# BUILD_DIR/fuzz-findings/<harness>/; a summary line per harness (inputs run,
# edges and features covered) is printed and the exit code is 1 when any
# harness found something.
set -uo pipefail
cd "$(dirname "$0")/.."
build=$1
seconds=$2
parallel=${3:-4}
shift 3 2>/dev/null || shift $#
harnesses=("$@")
if [ ${#harnesses[@]} -eq 0 ]; then
  # Every harness the build made (fuzz/CMakeLists.txt lists them).
  for program in "$build"/fuzz/fuzz_*; do harnesses+=("${program##*/fuzz_}"); done
fi
work="$build/fuzz-work"
findings="$build/fuzz-findings"
rm -rf "$work" "$findings"
mkdir -p "$work" "$findings"

# The seed files of a harness.
seeds() {
  case "$1" in
    msh_fem) grep -l -s '#FEM_MSH' $(find tests/data examples -name '*.msh') ;;
    msh_headerless) echo fuzz/seeds/headerless.msh ;;
    msh_gmsh) echo fuzz/seeds/gmsh.msh ;;
    restart) echo fuzz/seeds/*_primary_value.asc ;;
    st_rhs) echo fuzz/seeds/*_ST_RHS.asc ;;
    *) find tests/data examples fuzz/seeds -name "*.$1" ;;
  esac
}

run_one() {
  local name=$1
  mkdir -p "$work/$name/seeds" "$work/$name/corpus" "$findings/$name"
  for f in $(seeds "$name"); do cp "$f" "$work/$name/seeds/"; done
  "$build/fuzz/fuzz_$name" -max_total_time="$seconds" -timeout=20 -rss_limit_mb=2048 \
    -artifact_prefix="$findings/$name/" -print_final_stats=1 \
    "$work/$name/corpus" "$work/$name/seeds" > "$work/$name/log" 2>&1
  local code=$?
  local runs found cov
  runs=$(grep -a -o 'stat::number_of_executed_units: *[0-9]*' "$work/$name/log" | grep -o '[0-9]*$')
  # The edges and features covered, from the fuzzer's last status line.
  cov=$(grep -a -o 'cov: [0-9]* ft: [0-9]*' "$work/$name/log" | tail -1)
  found=$(find "$findings/$name" -type f | wc -l)
  echo "fuzz_$name: ${runs:-0} inputs in ${seconds} s, ${cov:-cov: 0 ft: 0}, exit code $code," \
    "findings $found"
  [ "$code" -eq 0 ] && [ "$found" -eq 0 ]
}
export -f run_one seeds
export build seconds work findings

printf '%s\n' "${harnesses[@]}" | xargs -P "$parallel" -I{} bash -c 'run_one {}' | tee "$work/summary"
total=${#harnesses[@]}
clean=$(grep -c 'exit code 0, findings 0$' "$work/summary" || true)
failed=$((total - clean))
[ "$failed" -eq 0 ] || echo "fuzzing found faults: see $findings and $work/<harness>/log"
echo "fuzzing: $clean passed, $failed failed"
[ "$failed" -eq 0 ]
