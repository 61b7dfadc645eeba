# Sourced by the co-operative game scripts: both players' logs must hold the
# same state hash at level time 2100. Needs a fail function.
same_end_state() {
	host=$(sed -n "s/^statehash time 2100 actors [0-9]* hash \([0-9a-f]*\)\$/\1/p" "$1" | head -n 1)
	guest=$(sed -n "s/^statehash time 2100 actors [0-9]* hash \([0-9a-f]*\)\$/\1/p" "$2" | head -n 1)
	[ -n "$host" ] || fail "the host printed no state hash at 2100"
	[ -n "$guest" ] || fail "the guest printed no state hash at 2100"
	[ "$host" = "$guest" ] || fail "the host ends in state $host, the guest in $guest"
}
