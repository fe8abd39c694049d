# What the benchmark scripts share (sourced by them, not run).

# Whether program $1 registers a benchmark run that the filter $2 (a regular
# expression) selects.
bench_has_run() {
  [ -n "$("$1" --benchmark_list_tests --benchmark_filter="$2" 2>/dev/null)" ]
}

# One benchmark run of program $1 in its own process (so that its peak memory
# is its own), the one the filter $2 selects: prints the counters named by
# the rest of the arguments, space-separated (-1 for one it lacks). A run
# that fails prints its last messages and ends the script.
bench_counters() {
  local program="$1" filter="$2" log
  shift 2
  log="$(mktemp)"
  if ! "$program" --benchmark_filter="$filter" --benchmark_format=json 2>"$log" |
    /usr/bin/python3 -c '
import json, sys
names = sys.argv[1:]
results = json.load(sys.stdin)["benchmarks"]
if not results or results[0].get("error_occurred"):
    sys.exit("failed: " + (results[0].get("error_message", "") if results else "no result"))
print(" ".join("%.6g" % results[0].get(n, -1) for n in names))
' "$@"; then
    echo "$(basename "$program") $filter failed; its messages:" >&2
    tail -5 "$log" >&2
    rm -f "$log"
    exit 1
  fi
  rm -f "$log"
}

# The median of the numbers given, one a line on stdin.
median() {
  sort -g | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'
}
