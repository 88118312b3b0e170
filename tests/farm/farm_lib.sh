# Helpers of the farm tests, sourced by them: a folder of the test's own,
# daemons started and always stopped, checks that say what differs.
# Exit status 77 is ctest's "skipped" (SKIP_RETURN_CODE).

set -u

failures=0

# fail TEXT: records a failed check and goes on.
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  if [ "$2" != "$3" ]; then
    fail "$1: expected"$'\n'"$2"$'\n'"got"$'\n'"$3"
  fi
}

# expect_contains WHAT TEXT PART
expect_contains() {
  case "$2" in
  *"$3"*) ;;
  *) fail "$1: no \"$3\" in"$'\n'"$2" ;;
  esac
}

# fatal TEXT: a step the rest depends on failed; ends the test (the EXIT
# trap stops what it started).
fatal() {
  echo "FAILED: $*" >&2
  exit 1
}

# skip TEXT: this machine cannot run the test; says why.
skip() {
  echo "SKIPPED: $*" >&2
  exit 77
}

# The pids of the daemons started with start_daemon, stopped at the end.
daemons=()
farm_dir=""

stop_daemons() {
  local pid
  for pid in "${daemons[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${daemons[@]}"; do
    # A daemon that ignores SIGTERM for 10 s is killed.
    for _ in $(seq 100); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  daemons=()
}

# before_stop: what a test does before its daemons are stopped (a test
# defines it); nothing by default.
before_stop() { :; }

farm_cleanup() {
  local status=$?
  before_stop
  stop_daemons
  if [ -n "$farm_dir" ]; then
    if [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; then
      # The daemons' logs tell why; they go with the folder.
      for log in "$farm_dir"/*.log "$farm_dir"/*.out; do
        [ -f "$log" ] || continue
        echo "--- $log" >&2
        tail -n 20 "$log" >&2
      done
    fi
    rm -rf "$farm_dir"
  fi
  exit "$status"
}

# make_farm_dir: a new folder for the test in the system's temporary
# folder, $farm_dir, removed at the end with everything in it.
make_farm_dir() {
  farm_dir=$(mktemp -d "${TMPDIR:-/tmp}/zantor-farm.XXXXXX")
  # The daemons' sockets and the jobs' folders are reached by path.
  chmod 0755 "$farm_dir"
  trap farm_cleanup EXIT
  trap 'exit 1' INT TERM
}

# start_daemon LOG COMMAND...: starts COMMAND in the background, its output
# in LOG, stopped at the end; $! is its pid.
start_daemon() {
  local log=$1
  shift
  "$@" </dev/null >"$log" 2>&1 &
  daemons+=("$!")
}

# free_port: a TCP port of 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])'
}

# wait_for SECONDS COMMAND...: true once COMMAND succeeds, polled ten times
# a second; false when it has not within SECONDS.
wait_for() {
  local tries=$(($1 * 10))
  shift
  while [ "$tries" -gt 0 ]; do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
    tries=$((tries - 1))
  done
  return 1
}

# manual_block PATTERN: the fenced code block of the manual that holds a
# line matching PATTERN (an extended regular expression), without its
# fences: the recipe as the user copies it.
manual=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)/docs/manual.md
manual_block() {
  awk -v pattern="$1" '
    /^```/ { if (inside) { if (found) { printf "%s", block; exit } inside = 0 }
             else { inside = 1; block = ""; found = 0 }
             next }
    inside { block = block $0 "\n"; if ($0 ~ pattern) found = 1 }
  ' "$manual"
}

# manual_command BLOCK WORD: the command of BLOCK that begins with WORD,
# its continued lines joined.
manual_command() {
  awk -v word="$2" '
    index($0, word " ") == 1 { taking = 1 }
    taking { line = $0; more = sub(/\\$/, "", line); printf "%s", line; if (!more) exit }
  ' <<<"$1"
}

# in_paths COMMAND: COMMAND with the manual's paths replaced by the test's:
# zantor-cli by $app/zantor-cli, /opt/VirtualDubMod by $vdm, /srv/season3
# by $shared, each quoted for the shell.
in_paths() {
  local command=$1
  command=${command//"zantor-cli "/"$(printf '%q' "$app/zantor-cli") "}
  command=${command//"/opt/VirtualDubMod"/"$(printf '%q' "$vdm")"}
  command=${command//"/srv/season3"/"$(printf '%q' "$shared")"}
  printf '%s' "$command"
}

# The template of the tests: one job in the encoder's job format, which
# the stand-in encoder reads.
write_capture_template() {
  mkdir -p "$1"
  printf '%s\r\n' '// $job "Job %cnt%"' '// $input "%openfile1%"' \
    '// $output "%savefile1%"' '// $state 0' '// $script' '' \
    'VirtualDub.Open("%openfile2%",0,0);' 'VirtualDub.SaveAVI("%savefile2%");' \
    'VirtualDub.Close();' '' '// $endjob' >"$1/capture.job"
}

# check_jobs ZANTOR_CLI: zantor-cli check on the folder `jobs`, its report
# without the sizes, which depend on the stand-in's bytes ("<n> <state>
# <name>" a job, then the summary); its exit status is check's.
check_jobs() {
  "$1" check jobs 2>"$farm_dir/check.err" |
    awk -F '\t' 'NF >= 3 { print $1 " " $2 " " $3 } NF < 3 { print }'
  return "${PIPESTATUS[0]}"
}

# The folders of a farm under $farm_dir: the shared folder $1 (with its
# captures and outputs), the program folder $app with zantor-cli and the
# capture template, and the encoder's folder $vdm (a blank in its path,
# which the lines of commands quote).
lay_out_farm() {
  shared=$1
  app="$farm_dir/app"
  vdm="$farm_dir/vdm dir"
  mkdir -p "$shared/captures" "$shared/out" "$app" "$vdm" "$farm_dir/bin"
  cp "$cli" "$app/zantor-cli"
  write_capture_template "$app/job"
}
