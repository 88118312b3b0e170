#!/usr/bin/env bash
# The manual's batch over several machines with GNU parallel, run as the
# manual writes it (the recipe is read from docs/manual.md, the paths
# replaced by the test's): make-jobs --each, then
#   parallel --sshloginfile hosts --joblog jobs.log --retries 2 \
#     'xvfb-run -a {=uq=}' < jobs/commands
# with a second machine in `hosts` (this one, through an OpenSSH server the
# test starts on a free port of 127.0.0.1, with a host key and an authorized
# key of its own; the system's ssh settings and ~/.ssh are not touched),
# then zantor-cli check. A job whose encoder crashes fails in parallel's log
# and in check; parallel --resume-failed runs it, and it alone, again; an
# output cut short is found by check and run again from a folder written
# with --skip-complete.
#
#   ssh_parallel_test.sh ZANTOR_CLI STAND_IN_ENCODER native|wine
#
# native: the stand-in encoder for this system, which a `wine` on both
#   machines' PATH starts as it is; names in UTF-8 (codepage=65001), so
#   they may hold any character.
# wine: the Windows stand-in under the real Wine, in the Wine session
#   (WINEPREFIX, LC_ALL) of the caller; names in the code page Wine derives
#   from the locale, which both machines share.
#
# Each machine's `wine` reads the machine's settings for the stand-in
# (its log, the job to crash) from a file, so that a machine can be mended
# between two runs.

here=$(cd "$(dirname "$0")" && pwd)
. "$here/farm_lib.sh"

[ $# -eq 3 ] || fatal "usage: $0 ZANTOR_CLI STAND_IN_ENCODER native|wine"
cli=$1
stand_in=$2
mode=$3

for tool in /usr/sbin/sshd ssh ssh-keygen parallel xvfb-run python3; do
  command -v "$tool" >/dev/null || fatal "$tool is missing: scripts/install-deps installs it"
done
if [ "$mode" = wine ]; then
  [ -n "${WINEPREFIX:-}" ] || fatal "the wine case runs in a Wine session (WINEPREFIX)"
  command -v wine >/dev/null || fatal "wine is missing: scripts/install-deps installs it"
fi
# sshd started by root wants its privilege separation folder, /run/sshd,
# which only the system's own ssh service makes; the test's sshd gets one
# in a mount namespace of its own, so nothing of the system's changes.
if [ "$(id -u)" -eq 0 ] && ! unshare --mount --propagation private true 2>/dev/null; then
  skip "root without the right to make a mount namespace (a container?): the test's sshd would need /run/sshd of the system"
fi

make_farm_dir
start_time=$SECONDS

# --- The shared folder, as every machine sees it: a blank, a quote and a
# character beyond ASCII in its path.
lay_out_farm "$farm_dir/season 3's ü"
if [ "$mode" = native ]; then
  printf 'vdmdir=%s\r\ncodepage=65001\r\n' "$vdm" >"$app/zantor.ini"
  cp "$stand_in" "$vdm/VirtualDubMod.exe"
  names=("a b.avi" "it's.avi" 'say "hi".avi' 'café $HOME `x`.avi' '表 2.avi')
  real_wine=""
else
  printf 'vdmdir=%s\r\n' "$vdm" >"$app/zantor.ini"
  cp "$stand_in" "$vdm/VirtualDubMod.exe"
  # No double quote: Windows names cannot hold one.
  names=("a b.avi" "it's.avi" 'café $HOME `x`.avi' 'naïve [1].avi')
  real_wine=$(command -v wine)
fi
for name in "${names[@]}"; do
  printf 'capture %s\n' "$name" >"$shared/captures/$name"
done

# Each machine's `wine`: the machine's settings, then Wine (or, natively,
# the program itself).
machine_env="$farm_dir/machine.env"
cat >"$farm_dir/bin/wine" <<EOF
#!/bin/sh
. '$machine_env'
exec $real_wine "\$@"
EOF
chmod +x "$farm_dir/bin/wine"
stand_in_log="$farm_dir/stand-in.log"
# machine_settings CRASH: the stand-in's settings on every machine; a job
# whose capture's name holds CRASH crashes the encoder (none when empty).
machine_settings() {
  {
    echo "export ZANTOR_STAND_IN_LOG='$stand_in_log' ZANTOR_STAND_IN_JOB_MS=300"
    if [ -n "$1" ]; then
      printf 'export ZANTOR_STAND_IN_CRASH=%q\n' "$1"
    else
      echo "unset ZANTOR_STAND_IN_CRASH"
    fi
  } >"$machine_env"
}

# --- The second machine: an OpenSSH server on a free port of 127.0.0.1.
ssh-keygen -q -t ed25519 -N '' -C zantor-farm-host -f "$farm_dir/host_key"
ssh-keygen -q -t ed25519 -N '' -C zantor-farm-user -f "$farm_dir/user_key"
cp "$farm_dir/user_key.pub" "$farm_dir/authorized_keys"
port=$(free_port)
# The second machine's own environment: a session gets none of the caller's
# variables. Its PATH finds its `wine`; under Wine it has the Wine prefix,
# and no locale: the recipe hands the jobs this machine's, without which
# Wine could not read the job lists' paths beyond ASCII.
remote_env="PATH=$farm_dir/bin:/usr/bin:/bin"
if [ "$mode" = wine ]; then
  remote_env+=" WINEPREFIX=$WINEPREFIX WINEDEBUG=-all"
fi
cat >"$farm_dir/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $farm_dir/host_key
AuthorizedKeysFile $farm_dir/authorized_keys
PidFile $farm_dir/sshd.pid
# The test's folder lies in the system's temporary folder, which every user
# may write.
StrictModes no
UsePAM no
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
SetEnv $remote_env
EOF
if [ "$(id -u)" -eq 0 ]; then
  start_daemon "$farm_dir/sshd.log" unshare --mount --propagation private sh -c \
    'mount -t tmpfs -o mode=0755 zantor-farm /run && mkdir -m 0755 /run/sshd &&
     exec /usr/sbin/sshd -D -e -f "$1"' sh "$farm_dir/sshd_config"
else
  start_daemon "$farm_dir/sshd.log" /usr/sbin/sshd -D -e -f "$farm_dir/sshd_config"
fi
wait_for 10 grep -q 'Server listening' "$farm_dir/sshd.log" ||
  fatal "the test's sshd did not start"
# The client knows the server's key from the start, and uses the test's key
# alone.
printf '[127.0.0.1]:%s %s\n' "$port" "$(cat "$farm_dir/host_key.pub")" >"$farm_dir/known_hosts"
cat >"$farm_dir/ssh_config" <<EOF
Host *
  IdentityFile $farm_dir/user_key
  IdentitiesOnly yes
  UserKnownHostsFile $farm_dir/known_hosts
  GlobalKnownHostsFile /dev/null
  StrictHostKeyChecking yes
  BatchMode yes
EOF
export PARALLEL_SSH="ssh -F $farm_dir/ssh_config"
remote="$(id -un)@127.0.0.1:$port"
# This machine runs one job at a time, the second machine two.
printf '1/:\n2/%s\n' "$remote" >"$shared/hosts"
export PATH="$farm_dir/bin:$PATH"
# No display here: xvfb-run gives each job one.
unset DISPLAY

# --- The recipe, as the manual writes it, the paths aside; the outputs
# are named after the captures, so that check's report names them.
recipe=$(manual_block 'parallel --sshloginfile')
make_jobs_command=$(in_paths "$(manual_command "$recipe" zantor-cli)")
parallel_command=$(manual_command "$recipe" parallel)
[ -n "$make_jobs_command" ] && [ -n "$parallel_command" ] ||
  fatal "the manual has no GNU parallel recipe: $recipe"
cd "$shared" || fatal "cannot enter $shared"
make_jobs() {
  eval "$make_jobs_command --names input $*"
}
run_parallel() {
  eval "${parallel_command/#parallel /parallel $* }" >"$farm_dir/parallel.out" 2>&1
}
# The job (its number) of each capture, as make-jobs numbers them: in the
# order of the folder, which check's report shows.
job_of() {
  grep -F -- "$1" <<<"$all_made" | cut -d ' ' -f 1
}
# How often the job NUMBER started since the stand-in's log was emptied.
starts_of() {
  grep -c "^start Job $1 " "$stand_in_log" || true
}
# The jobs that started since then, one "start Job N" a line.
started() {
  grep '^start ' "$stand_in_log" | cut -d ' ' -f 1-3
}

crash_name="it's"
machine_settings "$crash_name"
make_jobs || fatal "make-jobs --each failed"
expect_eq "jobs in commands" "${#names[@]}" "$(wc -l <jobs/commands)"
run_parallel
status=$?
# parallel's status is the number of jobs that failed: the crashed one.
expect_eq "parallel's exit status with one crashing job" 1 "$status"
[ -s jobs.log ] || fatal "parallel wrote no job log: $(cat "$farm_dir/parallel.out")"
hosts_used=$(tail -n +2 jobs.log | cut -f 2 | LC_ALL=C sort -u | tr '\n' ' ')
expect_eq "the machines that ran jobs" ": $remote " "$hosts_used"

report=$(check_jobs "$app/zantor-cli")
expect_eq "check's exit status with a crashed job" 3 "$?"
expect_contains "check's summary" "$report" "$((${#names[@]} - 1)) of ${#names[@]} outputs made"
crashed_line=$(grep -F -- "$crash_name" <<<"$report")
expect_contains "the crashed job in check" "$crashed_line" " incomplete $shared/out\\$crash_name"
crashed_job=${crashed_line%% *}
# The log's line of the crashed job: exit status or signal, not 0 and 0.
crashed_log=$(awk -F '\t' -v n="$crashed_job" '$1 == n { print $7 " " $8 }' jobs.log)
[ -n "$crashed_log" ] && [ "$crashed_log" != "0 0" ] ||
  fail "parallel's log does not show job $crashed_job failed: $(cat jobs.log)"
expect_eq "attempts of the crashed job (--retries 2)" 2 "$(starts_of "$crashed_job")"

# --- The machine mended: --resume-failed runs the failed job, and no other.
machine_settings ""
: >"$stand_in_log"
run_parallel --resume-failed
expect_eq "parallel --resume-failed's exit status" 0 "$?"
expect_eq "jobs the resumed run started" "start Job $crashed_job" \
  "$(started)"
all_made=$(check_jobs "$app/zantor-cli")
expect_eq "check's exit status, every job made" 0 "$?"
expected=""
for job in $(seq "${#names[@]}"); do
  # The folder's order is check's order; each line names its capture.
  name=$(sed -n "${job}p" <<<"$all_made" | cut -d ' ' -f 3-)
  name=${name#"$shared/out\\"}
  [ -f "$shared/captures/$name" ] || fail "check names an output of no capture: $name"
  expected+="$job made $shared/out\\$name"$'\n'
done
expect_eq "check's report" "${expected}${#names[@]} of ${#names[@]} outputs made" "$all_made"
# Each output holds its own capture's bytes, so no job wrote another's.
for name in "${names[@]}"; do
  grep -qF "capture $name" "$shared/out/$name" ||
    fail "the output $name does not hold its capture"
done

# --- An output cut short: incomplete, and run again from a folder of the
# jobs whose outputs are not complete, with a new job log.
cut_name=${names[0]}
cut_job=$(job_of "$cut_name")
truncate -s 100 "$shared/out/$cut_name"
report=$(check_jobs "$app/zantor-cli")
expect_eq "check's exit status with an output cut short" 3 "$?"
expect_contains "the cut output in check" "$report" "$cut_job incomplete $shared/out\\$cut_name"
make_jobs --skip-complete || fatal "make-jobs --each --skip-complete failed"
expect_eq "commands after --skip-complete" 1 "$(wc -l <jobs/commands)"
mv jobs.log jobs-1.log
: >"$stand_in_log"
run_parallel
expect_eq "parallel's exit status, the cut job again" 0 "$?"
expect_eq "jobs the new run started" "start Job $cut_job" "$(started)"
# The folder now holds that job alone, and check tells it made.
report=$(check_jobs "$app/zantor-cli")
expect_eq "check's exit status after the rerun" 0 "$?"
expect_eq "check after the rerun" "$cut_job made $shared/out\\$cut_name"$'\n'"1 of 1 outputs made" "$report"

echo "ssh_parallel_test ($mode): $((SECONDS - start_time)) s, $failures failed check(s)" >&2
[ "$failures" -eq 0 ]
