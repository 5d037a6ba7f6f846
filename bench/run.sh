#!/usr/bin/env bash
# Runs every benchmark binary that the `benchmarks` target built and prints their figures.
set -uo pipefail
build=${1:-build/release}
status=0
for exe in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'kora-bench-*' | sort); do
  [ "$(basename "$exe")" = kora-bench-forwarder ] && continue  # the yardstick kora-bench-relay --raw starts
  echo "== $(basename "$exe")"
  case "$(basename "$exe")" in
    kora-bench-relay) "$exe" --clients 1000 2000 5000 10000 --room-size 10 --seconds 10 --raw || status=1 ;;
    *) "$exe" || status=1 ;;
  esac
done
exit $status
