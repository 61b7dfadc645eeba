#!/bin/sh
# Network games between processes of the node harness on 127.0.0.1.
#   net_loopback.sh <harness> <scenario>
# Scenarios: pair (host and guest play 200 tics in step, with trace files;
# each sets a server setting at the console, of which only the host's, the
# settings controller's, reaches both),
# dup (the same with -dup 2 and -extratic),
# four (a host and three guests), server (the same through a packet server),
# full (two joins in the host's last collecting poll), late (a join to a
# running game), single (-host 1 and -host 9).
# Each run takes its ports from the 55xx range by its process number and moves
# on when a port is taken, so that runs in parallel do not meet.
# On a loaded machine a sanitized node takes tens of seconds of real time to
# start and to leave (about a second of processor time each): no outcome may
# hang on how long that takes, so every wait here is long and only a failure
# ever reaches one.
harness="$1"
scenario="$2"
scratch=$(mktemp -d)
trap 'kill $pids 2>/dev/null; rm -rf "$scratch"' EXIT
# Trace files of -debugfile land in the current folder.
cd "$scratch" || exit 1
pids=""
fail() { echo "FAILED: $*"; for f in "$scratch"/*.txt; do echo "== $f"; cat "$f"; done; exit 1; }

# Waits for the given process ids, at most the given seconds.
wait_all() {
	limit=$1; shift
	for pid in "$@"; do
		waited=0
		while kill -0 "$pid" 2>/dev/null; do
			[ "$waited" -ge $((limit * 10)) ] && fail "process $pid still running after ${limit}s"
			sleep 0.1; waited=$((waited + 1))
		done
	done
}

# Starts a host on a free port; sets port and hostpid. The host is asked
# whether it holds its port only once it has said so either way ("Console
# player number" follows the bind, "BindToPort" reports a taken port): a host
# still starting when a fixed wait ran out would send its guests to another
# run's host on the same port.
start_host() {
	players=$1; options=$2; shift 2
	tries=0
	port=$((5510 + ($$ + tries * 7) % 80))
	while :; do
		"$harness" -host "$players" -port "$port" $options "$@" > "$scratch/host.txt" 2>&1 &
		hostpid=$!
		waited=0
		until grep -q "Console player number\|BindToPort" "$scratch/host.txt" || ! kill -0 "$hostpid" 2>/dev/null; do
			[ "$waited" -ge 2400 ] && fail "host did not open its port within 120s"
			sleep 0.05; waited=$((waited + 1))
		done
		if grep -q "BindToPort" "$scratch/host.txt"; then
			tries=$((tries + 1))
			[ "$tries" -ge 8 ] && fail "no free port"
			port=$((5510 + ($$ + tries * 7) % 80))
			continue
		fi
		pids="$pids $hostpid"
		return
	done
}

# Four nodes play 200 tics; the argument is the network mode.
play_four() {
	start_host 4 "-netmode $1"
	guests=""
	for i in 1 2 3; do
		"$harness" -join "127.0.0.1:$port" > "$scratch/guest$i.txt" 2>&1 &
		guests="$guests $!"
	done
	pids="$pids $guests"
	wait_all 240 "$hostpid" $guests
	hostworld=$(grep "^tic 200 world" "$scratch/host.txt")
	[ -n "$hostworld" ] || fail "host did not reach tic 200"
	echo "$hostworld" | grep -q "consistent" || fail "consistency differed"
	for i in 1 2 3; do
		[ "$(grep "^tic 200 world" "$scratch/guest$i.txt")" = "$hostworld" ] || fail "guest $i differs"
	done
	for n in 2 3 4; do
		cat "$scratch"/guest*.txt | grep -q "player $n of 4 (4 nodes)" || fail "no player $n of 4"
	done
}

case "$scenario" in
pair)
	start_host 2 "-debugfile" -set 20 "fraglimit 7"
	"$harness" -join "127.0.0.1:$port" -set 40 "fraglimit 9" > "$scratch/guest.txt" 2>&1 &
	guestpid=$!; pids="$pids $guestpid"
	wait_all 240 "$hostpid" "$guestpid"
	grep -q "player 1 of 2 (2 nodes)" "$scratch/host.txt" || fail "host numbering"
	grep -q "player 2 of 2 (2 nodes)" "$scratch/guest.txt" || fail "guest numbering"
	hostworld=$(grep "^tic 200 world" "$scratch/host.txt")
	guestworld=$(grep "^tic 200 world" "$scratch/guest.txt")
	[ -n "$hostworld" ] || fail "host did not reach tic 200"
	[ "$hostworld" = "$guestworld" ] || fail "worlds differ: '$hostworld' and '$guestworld'"
	echo "$hostworld" | grep -q "consistent" || fail "consistency differed"
	grep -q "debug output to: debug0.txt" "$scratch/host.txt" || fail "no trace file reported"
	grep -q "^run tic 199" debug0.txt || fail "trace file without the run tics"
	grep -q " send 1 = (" debug0.txt || fail "trace file without the sent packets"
	for node in host guest; do
		grep -qx "fraglimit changed to 7" "$scratch/$node.txt" || fail "$node: the controller's setting did not arrive"
		grep -qx "fraglimit 7" "$scratch/$node.txt" || fail "$node: fraglimit is not the controller's"
	done
	grep -qx "Only setting controllers can change server CVAR fraglimit" "$scratch/guest.txt" ||
		fail "the guest's setting was not refused"
	grep -q "fraglimit changed to 9" "$scratch/host.txt" "$scratch/guest.txt" && fail "the guest's setting was applied"
	;;
dup)
	# Tic duplication and the repeated tic travel from the host's settings.
	start_host 2 "-dup 2 -extratic"
	"$harness" -join "127.0.0.1:$port" > "$scratch/guest.txt" 2>&1 &
	guestpid=$!; pids="$pids $guestpid"
	wait_all 240 "$hostpid" "$guestpid"
	hostworld=$(grep "^tic 200 world" "$scratch/host.txt")
	[ -n "$hostworld" ] || fail "host did not reach tic 200"
	[ "$hostworld" = "$(grep "^tic 200 world" "$scratch/guest.txt")" ] || fail "worlds differ"
	echo "$hostworld" | grep -q "consistent" || fail "consistency differed"
	;;
four)
	play_four 0
	;;
server)
	play_four 1
	grep -q "Selected .*packet server.* networking mode. (forced)" "$scratch/host.txt" || fail "host mode line"
	grep -q "Arbitrator selected .*packet server.* networking mode." "$scratch/guest1.txt" || fail "guest mode line"
	;;
full)
	# The host reads nothing until both guests have asked to join: however
	# far apart a loaded machine starts them, both joins then wait in the
	# host's socket and reach its first poll together. The first fills the
	# game, the second is turned away.
	start_host 2 "-gate $scratch/gate"
	"$harness" -join "127.0.0.1:$port" > "$scratch/first.txt" 2>&1 &
	firstpid=$!
	"$harness" -join "127.0.0.1:$port" > "$scratch/second.txt" 2>&1 &
	secondpid=$!
	pids="$pids $firstpid $secondpid"
	waited=0
	until grep -q "^Polled once.$" "$scratch/first.txt" && grep -q "^Polled once.$" "$scratch/second.txt"; do
		[ "$waited" -ge 2400 ] && fail "the guests did not ask to join within 120s"
		sleep 0.05; waited=$((waited + 1))
	done
	touch "$scratch/gate"
	wait_all 240 "$hostpid" "$firstpid" "$secondpid"
	# Whichever join the host read first is in the game.
	full=$(cat "$scratch/first.txt" "$scratch/second.txt" | grep -c "^Fatal: The game is full.$")
	joined=$(cat "$scratch/first.txt" "$scratch/second.txt" | grep -c "^player 2 of 2 (2 nodes)$")
	[ "$full" -eq 1 ] && [ "$joined" -eq 1 ] || fail "expected one join turned away and one in the game"
	grep -q "Got extra connect from 127.0.0.1:" "$scratch/host.txt" || fail "host did not report the extra join"
	;;
late)
	# The game runs far longer than a late node can take to start; once the
	# late join has been turned away, the two players are sent away.
	start_host 2 "-tics 100000"
	"$harness" -join "127.0.0.1:$port" -tics 100000 > "$scratch/guest.txt" 2>&1 &
	guestpid=$!; pids="$pids $guestpid"
	waited=0
	until grep -q "player 2 of 2" "$scratch/guest.txt"; do
		[ "$waited" -ge 1200 ] && fail "the game did not start"
		sleep 0.1; waited=$((waited + 1))
	done
	"$harness" -join "127.0.0.1:$port" > "$scratch/late.txt" 2>&1
	status=$?
	[ "$status" -eq 1 ] || fail "late join status $status"
	grep -q "Fatal: The game was already started." "$scratch/late.txt" || fail "late join message"
	kill -0 "$hostpid" 2>/dev/null || fail "the game ended before the late join was turned away"
	kill "$hostpid" "$guestpid"
	;;
single)
	"$harness" -host 1 -tics 40 > "$scratch/one.txt" 2>&1 || fail "-host 1 failed"
	grep -q "player 1 of 1 (1 nodes)" "$scratch/one.txt" || fail "-host 1 numbering"
	grep -q "^tic 40 world" "$scratch/one.txt" || fail "-host 1 did not run"
	grep -q "using alternate port\|Console player number" "$scratch/one.txt" && fail "-host 1 opened the network"
	"$harness" -host 9 > "$scratch/nine.txt" 2>&1
	[ $? -eq 1 ] || fail "-host 9 status"
	grep -q "Fatal: You cannot host a game with 9 players. The limit is currently 8." "$scratch/nine.txt" ||
		fail "-host 9 message"
	;;
*)
	fail "unknown scenario $scenario"
	;;
esac
echo "passed"
