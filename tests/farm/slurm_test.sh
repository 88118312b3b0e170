#!/usr/bin/env bash
# The manual's batch over several machines with Slurm, run as the manual
# writes it (read from docs/manual.md, the paths replaced by the test's):
# make-jobs --each, the manual's encode.sh submitted as a job array over
# the lines of `commands`, then zantor-cli check once the array has
# finished. The cluster is one node on this machine, started by the
# test from Debian's packages with a configuration of its own (munged with
# its own key and socket, slurmctld and slurmd on free ports, process
# tracking without cgroups, no accounting, state and spool in the test's
# folder); the system's munge and Slurm settings are not touched, and every
# daemon is stopped at the end.
#
#   slurm_test.sh ZANTOR_CLI STAND_IN_ENCODER
#
# The encoder is the stand-in for this system, which a `wine` on PATH
# starts as it is. One job's encoder crashes: Slurm records that task as
# failed and check finds its output incomplete. Another job's encoder
# refuses its job and ends with status 0, as the encoder does after a bad
# job: Slurm records it as done, and only check tells that its output is
# missing.

here=$(cd "$(dirname "$0")" && pwd)
. "$here/farm_lib.sh"

[ $# -eq 2 ] || fatal "usage: $0 ZANTOR_CLI STAND_IN_ENCODER"
cli=$1
stand_in=$2

for tool in munged mungekey slurmctld slurmd sbatch squeue scontrol xvfb-run python3; do
  command -v "$tool" >/dev/null || fatal "$tool is missing: scripts/install-deps installs it"
done
# slurmd starts the jobs as their users, and so must run as root.
[ "$(id -u)" -eq 0 ] || skip "slurmd must run as root to start the jobs of a user; this is $(id -un)"

make_farm_dir
start_time=$SECONDS

# --- The shared folder, the program folder, the encoder's folder (a
# blank in its path, which the lines of commands quote).
lay_out_farm "$farm_dir/season3"
printf 'vdmdir=%s\r\ncodepage=65001\r\n' "$vdm" >"$app/zantor.ini"
cp "$stand_in" "$vdm/VirtualDubMod.exe"
names=("a b.avi" "crash it.avi" "it's.avi" "refuse it.avi" "café 表.avi")
for name in "${names[@]}"; do
  printf 'capture %s\n' "$name" >"$shared/captures/$name"
done
printf '#!/bin/sh\nexec "$@"\n' >"$farm_dir/bin/wine"
chmod +x "$farm_dir/bin/wine"
# sbatch hands the jobs the environment it was called in: the `wine` on
# PATH and the stand-in's settings.
export PATH="$farm_dir/bin:$PATH"
export ZANTOR_STAND_IN_LOG="$farm_dir/stand-in.log" ZANTOR_STAND_IN_JOB_MS=300
export ZANTOR_STAND_IN_CRASH="crash it" ZANTOR_STAND_IN_REFUSE="refuse it"
unset DISPLAY

# --- munge: a key, a socket, a pid and a log of the test's own.
munge_dir="$farm_dir/munge"
mkdir -m 0755 "$munge_dir"
mungekey --create --keyfile="$munge_dir/munge.key" || fatal "mungekey failed"
chmod 0600 "$munge_dir/munge.key"
start_daemon "$farm_dir/munged.log" munged --foreground --force \
  --key-file="$munge_dir/munge.key" --socket="$munge_dir/munge.socket" \
  --pid-file="$munge_dir/munged.pid" --log-file="$farm_dir/munged-file.log" \
  --seed-file="$munge_dir/munged.seed"
wait_for 10 test -S "$munge_dir/munge.socket" || fatal "the test's munged did not start"

# --- One node, this machine, on free ports.
node=$(hostname -s)
mkdir -p "$farm_dir/state" "$farm_dir/spool"
export SLURM_CONF="$farm_dir/slurm.conf"
cat >"$SLURM_CONF" <<EOF
ClusterName=zantor-farm
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$(free_port)
SlurmdPort=$(free_port)
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$munge_dir/munge.socket
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$farm_dir/state
SlurmdSpoolDir=$farm_dir/spool
SlurmctldPidFile=$farm_dir/slurmctld.pid
SlurmdPidFile=$farm_dir/slurmd.pid
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
JobCompType=jobcomp/none
MpiDefault=none
SwitchType=switch/none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_Core
ReturnToService=2
# The finished tasks stay in the controller's record until the test ends.
MinJobAge=3600
NodeName=$node NodeAddr=127.0.0.1 CPUs=$(nproc) State=UNKNOWN
PartitionName=farm Nodes=ALL Default=YES MaxTime=INFINITE State=UP
EOF
# A test that ends early (a failed step, its timeout) cancels what is
# still queued or running first: slurmd leaves running tasks behind.
before_stop() {
  scancel --quiet --full --partition=farm 2>/dev/null || return 0
  wait_for 15 test -z "$(squeue -h 2>/dev/null)" || true
}
start_daemon "$farm_dir/slurmctld.log" slurmctld -D -i
start_daemon "$farm_dir/slurmd.log" slurmd -D
node_idle() { [ "$(sinfo -h -n "$node" -o %t)" = idle ]; }
wait_for 30 node_idle || fatal "the test's Slurm node did not come up: $(sinfo 2>&1)"

# --- The recipe: encode.sh and the commands around it as the manual
# writes them, the paths aside; the outputs are named after the captures,
# so that check's report names them.
recipe=$(manual_block 'zantor-cli make-jobs --each jobs --host wine')
make_jobs_command=$(in_paths "$(manual_command "$recipe" zantor-cli)")
script=$(in_paths "$(manual_block '^#SBATCH')")
submit=$(manual_block 'sbatch --array')
mkdir_command=$(in_paths "$(manual_command "$submit" mkdir)")
sbatch_command=$(in_paths "$(manual_command "$submit" sbatch)")
[ -n "$make_jobs_command" ] && [ -n "$script" ] && [ -n "$mkdir_command" ] &&
  [ -n "$sbatch_command" ] || fatal "the manual has no Slurm recipe"
cd "$shared" || fatal "cannot enter $shared"
eval "$make_jobs_command --names input" || fatal "make-jobs --each failed"
printf '%s' "$script" >encode.sh
eval "$mkdir_command" || fatal "$mkdir_command failed"
submitted=$(eval "$sbatch_command") || fatal "sbatch failed: $submitted"
array=${submitted##* }
expect_eq "sbatch's answer" "Submitted batch job $array" "$submitted"
array_done() { [ -z "$(squeue -h -j "$array" 2>&1)" ]; }
wait_for 120 array_done || fatal "the array has not finished in 120 s: $(squeue)"

# --- What Slurm recorded of each task, "<task> <state> <exit code>".
record=$(scontrol -o show job "$array" |
  sed -E 's/.*ArrayTaskId=([0-9]+) .*JobState=([A-Z]+) .*ExitCode=([0-9:]+) .*/\1 \2 \3/' |
  sort -n)
report=$(check_jobs "$app/zantor-cli")
expect_eq "check's exit status" 3 "$?"
expected_record=""
expected_report=""
job=0
while IFS= read -r line; do
  case "$line" in *" outputs made") continue ;; esac
  job=$((job + 1))
  name=${line#* * "$shared/out\\"}
  case "$name" in
  "crash it.avi")
    # The crash leaves the output as an unfinished writer leaves it; the
    # shell reports the signal as 128 + 11.
    expected_record+="$job FAILED 139:0"$'\n'
    expected_report+="$job incomplete $shared/out\\$name"$'\n' ;;
  "refuse it.avi")
    expected_record+="$job COMPLETED 0:0"$'\n'
    expected_report+="$job missing $shared/out\\$name"$'\n' ;;
  *)
    expected_record+="$job COMPLETED 0:0"$'\n'
    expected_report+="$job made $shared/out\\$name"$'\n'
    grep -qF "capture $name" "$shared/out/$name" ||
      fail "the output $name does not hold its capture" ;;
  esac
done <<<"$report"
expect_eq "jobs in check's report" "${#names[@]}" "$job"
expect_eq "check's report" "${expected_report}3 of 5 outputs made" "$report"
expect_eq "Slurm's record of the tasks" "${expected_record%$'\n'}" "$record"
# Each task's log is where --output says, the crash's message in its own.
expect_eq "the tasks' logs" "${#names[@]}" "$(ls "$shared/logs" | grep -c "^${array}_[0-9]*\.log$")"
# Every job ran once, the crashed one included (Slurm does not retry).
expect_eq "jobs started" "${#names[@]}" "$(grep -c '^start ' "$farm_dir/stand-in.log")"

echo "slurm_test: $((SECONDS - start_time)) s, $failures failed check(s)" >&2
[ "$failures" -eq 0 ]
