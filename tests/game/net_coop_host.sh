# Sourced by the scripts that play a co-operative game between two engine
# processes on 127.0.0.1, after headless_setup.sh: the processes end with the
# script (unless it sets a trap of its own), a failure shows every log, and
# the host starts on a free port. Needs program and iwad.
pids=""
trap 'kill $pids 2>/dev/null; rm -rf "$scratch"' EXIT
fail() { echo "FAILED: $*"; for f in "$scratch"/*.txt; do echo "== $f"; cat "$f"; done; exit 1; }
skip_without_context() {
	if grep -Eq "Could not create OpenGL window|Could not initialize SDL video|Failed to initialize display" "$1"; then
		echo "skipped: no OpenGL context on SDL's offscreen driver"
		cat "$1"
		exit 77
	fi
}

# A sanitized engine takes tens of seconds to start on a loaded machine, and
# the game itself a minute of real time: every wait is long, and only a
# failure reaches it.
wait_for() {
	pid=$1; limit=$2; waited=0
	while kill -0 "$pid" 2>/dev/null; do
		[ "$waited" -ge $((limit * 10)) ] && fail "process $pid still running after ${limit}s"
		sleep 0.1; waited=$((waited + 1))
	done
}

# wait_until <seconds> <what> <command...>: runs the command every tenth of
# a second until it succeeds; fails saying what did not happen in time.
wait_until() {
	limit=$1 what=$2 waited=0
	shift 2
	until "$@"; do
		[ "$waited" -ge $((limit * 10)) ] && fail "$what within ${limit}s"
		sleep 0.1; waited=$((waited + 1))
	done
}

# Runs the engine with the arguments (quoted for eval) in place of the shell
# that runs this, so that a process started with it in the background has the
# engine's own process number.
run_engine() {
	eval "exec \"\$program\" -iwad \"\$iwad\" -nosound -nodraw $1"
}

# Starts the host of a two-player game with the further arguments (already
# quoted for eval), its output in host.txt; sets port and hostpid. The host
# takes a port of the 55xx range by this script's process number and moves
# on when it is taken (another test's game may hold it).
start_coop_host() {
	tries=0
	while :; do
		port=$((5510 + ($$ + tries * 7) % 80))
		run_engine "-host 2 -port $port $*" > host.txt 2>&1 &
		hostpid=$!
		pids="$pids $hostpid"
		waited=0
		until grep -q "Console player number\|BindToPort" host.txt || ! kill -0 "$hostpid" 2>/dev/null; do
			[ "$waited" -ge 2400 ] && fail "the host did not open its port within 120s"
			sleep 0.05; waited=$((waited + 1))
		done
		if grep -q "BindToPort" host.txt; then
			tries=$((tries + 1))
			[ "$tries" -ge 8 ] && fail "no free port"
			continue
		fi
		kill -0 "$hostpid" 2>/dev/null || { skip_without_context host.txt; fail "the host stopped before the game"; }
		return
	done
}

# Starts a co-operative game of MAP01 for the host and a guest joining it by
# its address, each with the further arguments (quoted for eval), their
# output in host.txt and guest.txt; sets port, hostpid and guestpid.
start_coop_game() {
	start_coop_host "+map MAP01 $1"
	run_engine "-join 127.0.0.1:$port $1" > guest.txt 2>&1 &
	guestpid=$!
	pids="$pids $guestpid"
}
