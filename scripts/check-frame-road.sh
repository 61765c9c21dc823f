#!/usr/bin/env bash
# Fails when code outside the frame's road calls the road's steps. A frame goes through the chains
# in one function, RunFrameRoad (processing/execution/frame_road.cpp): the concentration
# determination, the arbitrated results filled from the CLS averages, the results-modifying and
# the results-processing chains. The document, the tests, the benchmarks and the fuzz targets run
# frames through it; a second copy of that order would drift from the document's and prove
# nothing about it.
#
# A step is a call of RunConcentrationDetermination, RunResultsModifying, RunResultsProcessing or
# InitializeArbitratedResults on an object ("x.Step(" or "x->Step("); declarations and
# definitions are not calls. Every file that calls one is either the road or listed below with
# the steps it may call and why: the chains themselves, and tests and benchmarks of one step or
# one algorithm. A listed file that calls a step it does not list fails, and so does an entry
# whose file no longer calls the steps it lists.
#
#   scripts/check-frame-road.sh [source root]     prints each call outside the road and exits 1
set -euo pipefail
root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

road=processing/execution/frame_road.cpp
steps='RunConcentrationDetermination|RunResultsModifying|RunResultsProcessing|InitializeArbitratedResults'

# "file|steps it may call (comma separated)|why", one a line.
allowed=(
  # The product.
  "processing/execution/algorithm_chains.cpp|RunConcentrationDetermination,RunResultsModifying,RunResultsProcessing|the chains themselves: each runs its selected algorithms' own step"
  "processing/background-filter/adaptive_background_filtering_engine.cpp|RunConcentrationDetermination,InitializeArbitratedResults|the filter quantifies the background with its own copy of the CLS inside its results-modifying step"
  "fuzz/seed-generator/make_seeds.cpp|RunResultsProcessing,InitializeArbitratedResults|builds records of chosen contents for the seed files: the statistics' step on set arbitrated results, the arbitration of set CLS averages"
  # Tests and benchmarks of the chains one at a time.
  "tests/processing/execution/algorithms_execution_test.cpp|RunConcentrationDetermination,RunResultsModifying,RunResultsProcessing|tests each chain on its own: its gate, its progress, its report and its error codes"
  "tests/core/results/results_record_test.cpp|InitializeArbitratedResults|tests the arbitration of the CLS averages itself"
  # Tests and benchmarks of one algorithm's step.
  "tests/processing/cls/cls_algorithm_test.cpp|RunConcentrationDetermination|tests the CLS algorithm's step alone"
  "tests/processing/background-filter/adaptive_background_filtering_algorithm_test.cpp|RunConcentrationDetermination,RunResultsModifying|tests the adaptive background filter's steps alone"
  "tests/processing/background-filter/adaptive_background_filtering_plume_test.cpp|RunConcentrationDetermination|quantifies plume frames with the CLS algorithm alone for the filter's expectations"
  "tests/processing/spi/signal_processing_information_test.cpp|RunResultsModifying|tests an algorithm of the set that was never set up"
  "tests/processing/statistics/results_statistics_test.cpp|RunResultsProcessing|tests the results statistics' step alone"
  "tests/processing/framework/spi_text_test.cpp|RunResultsProcessing|tests an algorithm's default step"
  "tests/algorithm-set/processing_results_parts_test.cpp|RunResultsProcessing|tests the results statistics' step on records of chosen contents"
  "tests/golden/golden_library_search_test.cpp|RunConcentrationDetermination|stored truths of the library search's step alone"
  "tests/golden/golden_emission_test.cpp|RunResultsProcessing|stored truths of the emission rates' step alone"
  "tests/golden/golden_nea_run.h|RunConcentrationDetermination|stored truths of the NEA noise test's step alone"
  "tests/views/library-search/library_search_views_test.cpp|RunConcentrationDetermination|gives the library search's views the output of its step"
  "tests/analysis/emission/emission_rate_algorithm_test.cpp|RunResultsProcessing|tests the emission rates' step alone"
  "tests/analysis/emission/emission_end_to_end_test.cpp|RunConcentrationDetermination,RunResultsProcessing,InitializeArbitratedResults|the CLS, NEA and emission algorithms on absorbance frames without a processing run (no interferogram, no chains): the algorithms' own steps"
  "tests/analysis/nea/nea_noise_algorithm_test.cpp|RunConcentrationDetermination|tests the NEA noise test's step alone"
  "tests/analysis/nea/nea_coadd_test.cpp|RunConcentrationDetermination|tests the NEA noise test's step alone"
  "tests/analysis/nea-ui/nea_noise_views_test.cpp|RunConcentrationDetermination|gives the NEA views the output of its step"
  "tests/analysis/pnn/neural_network_algorithm_test.cpp|RunConcentrationDetermination|tests the neural network's step alone"
  "tests/analysis/library-search/spectral_library_search_algorithm_test.cpp|RunConcentrationDetermination|tests the library search's step alone"
  "tests/analysis/library-search/stored_library_search_results_test.cpp|RunResultsProcessing|tests the results statistics on stored library search results"
  "bench/chains/chain_bench.cpp|RunConcentrationDetermination|times the CLS algorithm's step beside the whole road"
  "bench/analysis-pnn/library_search_frame_bench.cpp|RunConcentrationDetermination|times the library search's step alone"
  "bench/background-filter/background_filter_frame_bench.cpp|RunConcentrationDetermination,InitializeArbitratedResults|makes the CLS record the filter's step starts from, to time that step alone"
)

folders=()
for dir in app platform core processing macro analysis reports devices algorithm-set view-document plotting views \
           setup positioner-server tests bench fuzz simulators tools data; do
  [ -d "$dir" ] && folders+=("$dir")
done
[ ${#folders[@]} -gt 0 ] || { echo "check-frame-road: no source folders under $root" >&2; exit 2; }

# file:line:text of every call; comments left out (a line's text before any "//"). The check's
# own trees of cases are not the project's code.
calls=$(grep -rnE --include='*.h' --include='*.cpp' "(\.|->)[[:space:]]*($steps)[[:space:]]*\(" "${folders[@]}" |
          grep -v '^tests/frame-road/' |
          awk -v steps="$steps" '{ text = $0; sub(/^[^:]*:[^:]*:/, "", text); sub(/\/\/.*/, "", text);
                                   if (text ~ "(\\.|->)[[:space:]]*(" steps ")[[:space:]]*\\(") print }' || true)

status=0
strays=""
declare -A used=()
while IFS= read -r line; do
  [ -n "$line" ] || continue
  file=${line%%:*}
  [ "$file" = "$road" ] && continue
  # Every step the line calls must be listed for its file.
  stray=0
  for step in $(grep -oE "(\.|->)[[:space:]]*($steps)[[:space:]]*\(" <<<"${line#*:*:}" | grep -oE "$steps"); do
    ok=0
    for entry in "${allowed[@]}"; do
      IFS='|' read -r listed list _ <<<"$entry"
      if [ "$listed" = "$file" ] && [[ ",$list," == *",$step,"* ]]; then ok=1; used["$file|$step"]=1; fi
    done
    [ "$ok" = 1 ] || stray=1
  done
  [ "$stray" = 0 ] || strays+="$line"$'\n'
done <<<"$calls"
if [ -n "$strays" ]; then
  printf '%s' "$strays" | sed 's/$/   <- a step of the frame'"'"'s road outside RunFrameRoad: run the frame through it/'
  echo "check-frame-road: $(printf '%s' "$strays" | wc -l) call(s) of the road's steps outside $road" >&2
  status=1
fi
for entry in "${allowed[@]}"; do
  IFS='|' read -r listed list _ <<<"$entry"
  [ -f "$listed" ] || continue
  IFS=',' read -ra names <<<"$list"
  for step in "${names[@]}"; do
    if [ -z "${used["$listed|$step"]:-}" ]; then
      echo "$listed no longer calls $step: take it off its entry in scripts/check-frame-road.sh"
      status=1
    fi
  done
done
exit "$status"
