# Whole-process timing for the benchmark scripts; source it from bash.

# Milliseconds (to 0.01) that one run of the command takes, start to exit, its output dropped.
run_ms() {
  local start end
  start="$(date +%s%N)"
  "$@" > /dev/null 2>&1 || { echo "failed: $*" >&2; return 1; }
  end="$(date +%s%N)"
  awk -v ns="$((end - start))" 'BEGIN { printf "%.2f\n", ns / 1e6 }'
}

# "median M ms (min A, max B; N runs)" of the milliseconds given one a line on standard input.
summary() {
  sort -n | awk '{ v[NR] = $1 }
    END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
          printf "median %.2f ms (min %.2f, max %.2f; %d runs)\n", m, v[1], v[NR], NR }'
}

# Peak resident memory in kB of one run of the command.
peak_rss_kb() {
  /usr/bin/time -f '%M' "$@" 2>&1 > /dev/null | tail -n 1
}
