#!/bin/sh
# private_x_server.sh WxH COMMAND...: runs COMMAND with DISPLAY set to an X server of its own
# (Xvfb, a WxH screen of 24 bits, local connections only), then stops the server and ends
# with COMMAND's status.
#
# The server chooses its display number itself (-displayfd): it takes a number only once
# every listener of it is bound, so servers started side by side by tests running at once
# never share one. A number chosen from the lock files in /tmp, as `xvfb-run -a` chooses it,
# races with a server starting at the same moment: two runs can then take one number, and a
# client of one run reaches the other's server, which refuses it.
size=$1
shift
dir=$(mktemp -d "${TMPDIR:-/tmp}/private_x.XXXXXX") || exit 2
mkfifo "$dir/number" || { rm -rf "$dir"; exit 2; }
Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$dir/number" >"$dir/server.log" 2>&1 &
server=$!
child=
stop() {
  [ -n "$child" ] && kill "$child" 2>/dev/null
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -rf "$dir"
}
trap 'stop; exit 143' TERM INT HUP
# The server writes its number once it accepts connections; a server that fails closes the
# pipe unwritten.
read -r number <"$dir/number"
if [ -z "$number" ]; then
  echo "Xvfb did not start:" >&2
  cat "$dir/server.log" >&2
  stop
  exit 2
fi
# In the background, so that a TERM (from `timeout`) stops the server at once.
DISPLAY=":$number" "$@" &
child=$!
wait "$child"
status=$?
child=
stop
exit $status
