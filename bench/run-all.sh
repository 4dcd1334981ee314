#!/usr/bin/env bash
# Runs every benchmark and writes their table to bench/README.md.
#
#   bench/run-all.sh [--build DIR] [FOLDER...]
#
# A benchmark joins by a file RUN in its folder below bench/: each line that
# is not empty and does not start with "#" is one shell command, run from the
# source folder with $BUILD set to the build folder. A command prints one line
#   RESULT {"bench": ..., "reference": ..., "figure": ..., "ratio": ...,
#           "goal": ..., "met": true|false}
# per figure (bench/BenchSupport.h: bench::PrintResult); a command that prints
# none gets a row with its last output line. With FOLDERs only their commands
# run, and the other rows of the table stay as they were.
set -uo pipefail
src=$(cd "$(dirname "$0")/.." && pwd)
BUILD="$src/build"
if [ "${1:-}" = "--build" ]; then BUILD=$(cd "$2" && pwd); shift 2; fi
export BUILD
only=("$@")
table="$src/bench/README.md"
rows=$(mktemp)
trap 'rm -f "$rows"' EXIT

load() { cut -d' ' -f1 /proc/loadavg; }
cd "$src"
for run in bench/*/RUN; do
  folder=$(basename "$(dirname "$run")")
  if [ ${#only[@]} -gt 0 ] && [[ ! " ${only[*]} " =~ " $folder " ]]; then continue; fi
  while IFS= read -r command || [ -n "$command" ]; do
    [[ -z "${command// }" || "$command" =~ ^[[:space:]]*# ]] && continue
    echo ">> $command" >&2
    before=$(load)
    out=$(eval "$command" 2>&1 | tee -a /dev/stderr)
    status=$?
    after=$(load)
    results=$(grep '^RESULT ' <<<"$out" | sed 's/^RESULT //')
    if [ -z "$results" ]; then
      last=$(grep -v '^\s*$' <<<"$out" | tail -1)
      results=$(node -e 'console.log(JSON.stringify({bench: process.argv[1], figure: process.argv[2], met: null}))' \
                "$folder" "${last:-no output} (exit $status)")
    fi
    while IFS= read -r r; do
      node -e 'const r = JSON.parse(process.argv[1]); r.command = process.argv[2]; r.load = process.argv[3];
               console.log(JSON.stringify(r))' "$r" "$command" "$before → $after (of $(nproc) cores)" >>"$rows"
    done <<<"$results"
  done <"$run"
done

node - "$table" "$rows" "$(date -u +%Y-%m-%d)" "$(nproc)" <<'JS'
const fs = require("fs");
const [table, rowsFile, day, cores] = process.argv.slice(2);
const fresh = fs.readFileSync(rowsFile, "utf8").split("\n").filter(Boolean).map((l) => JSON.parse(l));
// Rows kept from the last table: those whose command did not run now.
const kept = [];
if (fs.existsSync(table)) {
  const m = /<!-- rows (.*) -->/.exec(fs.readFileSync(table, "utf8"));
  if (m) for (const r of JSON.parse(m[1])) if (!fresh.some((f) => f.command === r.command)) kept.push(r);
}
const fresh_ = fresh.map((r) => Object.assign(r, { day }));
const all = [...kept, ...fresh_].sort((a, b) => a.command.localeCompare(b.command) || String(a.bench).localeCompare(String(b.bench)));
const cell = (v) => String(v === undefined || v === null ? "" : v).replace(/\|/g, "\\|").replace(/\n/g, " ");
const met = (r) => (r.goal === "none set" ? "" : r.met === true ? "met" : r.met === false ? "**not met**" : "");
const lines = [
  "# Benchmark figures",
  "",
  "Written by `bench/run-all.sh` (every benchmark, or `bench/run-all.sh FOLDER...` for some); do not edit by hand.",
  "Each figure is a ratio against a reference run side by side in the same benchmark run, on the machine and under",
  "the load given (one-minute load average before → after the command).",
  "",
  "| benchmark | command | reference | figures | goal | | machine load | run on |",
  "|---|---|---|---|---|---|---|---|",
  ...all.map((r) => `| ${cell(r.bench)} | \`${cell(r.command)}\` | ${cell(r.reference)} | ${cell(r.figure)} | ${cell(r.goal)} | ${met(r)} | ${cell(r.load)} | ${cell(r.day)} |`),
  "",
  `<!-- rows ${JSON.stringify(all)} -->`,
  "",
];
fs.writeFileSync(table, lines.join("\n"));
JS
echo "wrote $table" >&2
