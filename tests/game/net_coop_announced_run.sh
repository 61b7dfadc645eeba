#!/bin/sh
# Two engine processes on this machine play a two-player co-operative game
# of MAP01, the second finding the first by its local-network announcement.
# The host's command line comes from the launcher's multiplayer sheet
# ("Start Hosting"), run with a port of its own (-port); the host engine
# announces its game and port through the application's publisher while it
# waits for its guest; the guest's sheet browses the local network, chooses
# the game from its list and hands over its join words, with the announced
# port. Both play the fixture route's commands for 2100 tics and end in the
# same state hash, as net_coop_run.sh checks for a game joined by address.
#
# The test runs its own D-Bus system bus and Avahi daemon, in namespaces of
# its own: a network with a virtual interface pair only, so nothing is
# announced on a real network; a /run of its own, so no daemon of the
# machine is seen or disturbed; and a process space whose end (the script's
# end, however it comes) ends every process started in it.
#   net_coop_announced_run.sh <velmor_probe> <multiplayer_sheet_drive>
# Exit 77 (skipped, saying why) when not root, without the daemons, without
# namespaces, without freedoom2.wad or without an OpenGL context.
skip() { echo "skipped: $*"; exit 77; }
if [ -z "${VELMOR_ANNOUNCED_COOP_INSIDE:-}" ]; then
	[ "$(id -u)" -eq 0 ] || skip "needs root, to start its own D-Bus and Avahi daemons in private namespaces"
	for tool in /usr/bin/dbus-daemon /usr/sbin/avahi-daemon /usr/bin/unshare /usr/sbin/ip; do
		[ -x "$tool" ] || skip "$tool is not installed (scripts/deps installs it)"
	done
	unshare --net --mount --pid --fork --kill-child --mount-proc true 2>/dev/null ||
		skip "this machine gives no private network, mount and process namespaces"
	VELMOR_ANNOUNCED_COOP_INSIDE=1 exec unshare --net --mount --pid --fork --kill-child --mount-proc \
		sh "$0" "$@"
fi

export PATH="$PATH:/usr/sbin:/sbin"
program=$(realpath "$1")
drive=$(realpath "$2")
. "$(dirname "$0")/headless_setup.sh"
. "$(dirname "$0")/coop_end_state.sh"
. "$(dirname "$0")/net_coop_host.sh"
pids=""
# The engines first, the daemons last (the list is kept newest first).
# Whatever is left ends with this script: it is the first process of the
# process space, and the kernel ends the rest with it.
stop_all() {
	for pid in $pids; do kill "$pid" 2>/dev/null; done
	rm -rf "$scratch"
}
trap stop_all EXIT

# A /run of our own keeps the machine's system bus and any Avahi daemon of
# the machine (its process-id file, its socket) out of sight.
mount -t tmpfs -o mode=0755 velmor-test-run /run || fail "cannot mount a private /run"
mkdir -p /run/avahi-daemon
if ! ip link set lo up 2>links.txt || ! ip link add mirel0 type veth peer name mirel1 2>>links.txt ||
	! ip addr add 192.0.2.1/24 dev mirel0 2>>links.txt || ! ip link set mirel1 up 2>>links.txt ||
	! ip link set mirel0 up 2>>links.txt; then
	skip "this machine gives no virtual interface pair: $(cat links.txt)"
fi

bus="unix:path=$scratch/bus"
cat > bus.conf <<EOF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>$bus</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
EOF
# Both protocols, as on a real network: the guest sees the game once over
# IPv4 and once over IPv6 (the interface's link-local address).
cat > avahi.conf <<EOF
[server]
host-name=velmor-coop
domain-name=local
use-ipv4=yes
use-ipv6=yes
allow-interfaces=mirel0
enable-dbus=yes
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
EOF
# The daemons need none of the engines' preloaded libraries.
env -u LD_PRELOAD /usr/bin/dbus-daemon --config-file="$scratch/bus.conf" --nofork > bus.txt 2>&1 &
pids="$! $pids"
wait_until 30 "the D-Bus daemon did not open its socket" test -S "$scratch/bus"
export DBUS_SYSTEM_BUS_ADDRESS="$bus"
env -u LD_PRELOAD /usr/sbin/avahi-daemon -f "$scratch/avahi.conf" --no-drop-root --no-chroot --no-rlimits > avahi.txt 2>&1 &
pids="$! $pids"
wait_until 30 "the Avahi daemon did not start" grep -q "Server startup complete" avahi.txt

# Each player has a home of its own, with the base game in its Documents
# folder; the host's device name is what the guest looks for.
name="Velmor coop host"
for player in host guest; do
	mkdir -p "$player/.local/share/velmor" "$player/.config/velmor"
	ln -s "$iwad" "$player/.local/share/velmor/freedoom2.wad"
done
echo "device_name = $name" > host/.config/velmor/mirel-services.ini

# Both sides report at level time 2100 and play on until both have: a side
# that quit at once would leave its player's departure in the other world,
# when that world is behind (a loaded machine), before its 2100th tic.
VELMOR_HOME="$scratch/host" "$drive" host 2 MAP01 host.words > host_sheet.txt 2>&1 ||
	fail "the host's sheet gave no command line"
set --
while IFS= read -r word; do set -- "$@" "$word"; done < host.words
# The host's port setting, away from the default, reaches its announcement
# and, through the guest's sheet, the guest's join words.
port=5030
VELMOR_HOME="$scratch/host" "$program" "$@" -port $port -nosound -nodraw +routedrive sent +attime 2100 statehash \
	> host.txt 2>&1 &
hostpid=$!
pids="$hostpid $pids"
# A sanitized engine takes tens of seconds to start on a loaded machine.
published() {
	grep -q "Service published: $name at velmor-coop.local:$port" host.txt && return 0
	kill -0 "$hostpid" 2>/dev/null && return 1
	skip_without_context host.txt
	fail "the host stopped before its game was announced"
}
wait_until 180 "the host's game was not announced" published

VELMOR_HOME="$scratch/guest" "$drive" join "$name" guest.words > guest_sheet.txt 2>&1 ||
	fail "the guest's sheet did not join the announced game"
grep -qx -- "-join" guest.words || fail "the guest's words do not join: $(cat guest.words)"
grep -qx "192.0.2.1:$port" guest.words || fail "the guest does not join the announced address and port: $(cat guest.words)"
set --
while IFS= read -r word; do set -- "$@" "$word"; done < guest.words
VELMOR_HOME="$scratch/guest" "$program" "$@" -nosound -nodraw +routedrive sent +attime 2100 statehash \
	> guest.txt 2>&1 &
guestpid=$!
pids="$guestpid $pids"
end_once_both_reported

same_end_state host.txt guest.txt
echo "the guest found the host's announced game; both players end in state $host"
