#!/usr/bin/env bash
# Runs every benchmark binary that the `benchmarks` target built and prints their figures.
set -uo pipefail
build=${1:-build/release}
status=0
for exe in $(find "$build/bench" -maxdepth 3 -type f -executable -name 'kora-bench-*' | sort); do
  echo "== $(basename "$exe")"
  case "$(basename "$exe")" in
    kora-bench-relay) "$exe" --clients 100 --room-size 10 --seconds 10 || status=1
                      "$exe" --clients 1000 --room-size 10 --seconds 10 || status=1
                      "$exe" --clients 2000 --room-size 10 --seconds 10 || status=1 ;;
    *) "$exe" || status=1 ;;
  esac
done
exit $status
