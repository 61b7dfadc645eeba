# Sourced by the headless benchmark scripts (bash, with their arguments):
# builds the release configuration's engine and demo writer, moves into a
# scratch folder, gone when the script ends, that holds bench.lmp (a
# 2100-tic demo of Freedoom's MAP01), and sets root, runs (the first
# argument, default 3), build, program, iwad, scratch and run_log. Each
# script defines its own timed_run, which writes run_log and prints its
# run's fields.
root="$(cd "$(dirname "$0")/../.." && pwd)"
runs="${1:-3}"
"$root/scripts/deps"
build="$("$root/scripts/configure" release)"
cmake --build "$build" --target velmor fixture_demo_writer -- -j3 >/dev/null
program="$build/src/main/velmor"
iwad="$(dpkg -L freedoom | grep -m1 '/freedoom2.wad$')"

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"
"$build/bench/fixture_demo_writer" bench.lmp 2100
run_log="$scratch/run.txt"

# stop_run <message...>: the end of the run's log and the message on the
# error output, and the script ends (timed_run runs in a substitution, whose
# failure ends it).
stop_run() {
	tail -n 20 "$run_log" >&2
	echo "$*" >&2
	exit 1
}

# repeat_runs <command...>: timed_run of the command, runs times; results
# holds what they printed, one after the other.
repeat_runs() {
	results=""
	for _ in $(seq 1 "$runs"); do
		results="$results $(timed_run "$@")"
	done
}
