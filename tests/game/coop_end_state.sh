# Sourced by the co-operative game scripts: both players' logs must hold the
# same state hash at level time 2100. Needs a fail function, and
# end_once_both_reported the wait_until of net_coop_host.sh.

# Waits until the host's and the guest's logs (host.txt, guest.txt) hold
# their state hash at level time 2100, then ends both processes ($hostpid,
# $guestpid): neither side quits on its own, whose player's departure would
# reach the other world before its 2100th tic when that world is behind.
both_reported() {
	grep -q "^statehash time 2100 " host.txt && grep -q "^statehash time 2100 " guest.txt
}
end_once_both_reported() {
	wait_until 460 "the two games did not reach level time 2100" both_reported
	kill "$hostpid" "$guestpid" 2>/dev/null
}

same_end_state() {
	host=$(sed -n "s/^statehash time 2100 actors [0-9]* hash \([0-9a-f]*\)\$/\1/p" "$1" | head -n 1)
	guest=$(sed -n "s/^statehash time 2100 actors [0-9]* hash \([0-9a-f]*\)\$/\1/p" "$2" | head -n 1)
	[ -n "$host" ] || fail "the host printed no state hash at 2100"
	[ -n "$guest" ] || fail "the guest printed no state hash at 2100"
	[ "$host" = "$guest" ] || fail "the host ends in state $host, the guest in $guest"
}
