# Sourced by the tests and measurements that play through PipeWire's server for PulseAudio
# clients (pipewire-pulse), the sound server of today's default desktops.
# shellcheck source=real_time.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/real_time.sh"

# start_private_pipewire FOLDER: starts a PipeWire of our own, its session bus, its session
# manager and its PulseAudio server, with every socket, state and log in FOLDER, then a null sink
# named "speakers" (48000 Hz; recorded from "speakers.monitor") as the default sink. The server
# and its PulseAudio server run in real time where this process may set it. Then PULSE_SERVER
# and SDL_AUDIODRIVER point at it, HOME and the XDG folders are in FOLDER, and $pipewire_pids
# holds its processes. Returns 1 when it could not be started (its logs are in
# FOLDER).
start_private_pipewire() {
  local folder=$1 i
  mkdir -p "$folder/run" "$folder/config" "$folder/state"
  chmod 700 "$folder/run"
  export HOME=$folder XDG_CONFIG_HOME=$folder/config XDG_STATE_HOME=$folder/state XDG_RUNTIME_DIR=$folder/run
  export PIPEWIRE_RUNTIME_DIR=$folder/run PULSE_SERVER=unix:$folder/run/pulse/native SDL_AUDIODRIVER=pulseaudio
  unset PIPEWIRE_REMOTE
  pipewire_pids=()
  # A session bus of its own: WirePlumber asks for one.
  dbus-daemon --session --nofork --nopidfile --address="unix:path=$folder/run/bus" >"$folder/dbus.log" 2>&1 &
  pipewire_pids+=($!)
  export DBUS_SESSION_BUS_ADDRESS=unix:path=$folder/run/bus
  for i in $(seq 300); do [ -S "$folder/run/bus" ] && break; sleep 0.05; done
  "${private_real_time[@]}" pipewire >"$folder/pipewire.log" 2>&1 &
  pipewire_pids+=($!)
  for i in $(seq 300); do [ -S "$folder/run/pipewire-0" ] && break; sleep 0.05; done
  [ -S "$folder/run/pipewire-0" ] || { stop_private_pipewire; return 1; }
  wireplumber >"$folder/wireplumber.log" 2>&1 &
  pipewire_pids+=($!)
  "${private_real_time[@]}" pipewire-pulse >"$folder/pipewire-pulse.log" 2>&1 &
  pipewire_pids+=($!)
  # pipewire-pulse makes its socket last; a client polling before it is there makes it fail with
  # "File exists", so nothing asks the server anything until the socket is there.
  for i in $(seq 300); do [ -S "$folder/run/pulse/native" ] && break; sleep 0.05; done
  [ -S "$folder/run/pulse/native" ] || { stop_private_pipewire; return 1; }
  for i in $(seq 300); do
    pactl info >/dev/null 2>&1 && break
    sleep 0.1
  done
  pactl load-module module-null-sink sink_name=speakers rate=48000 >/dev/null 2>&1 || { stop_private_pipewire; return 1; }
  for i in $(seq 300); do
    pactl set-default-sink speakers 2>/dev/null && pactl info 2>/dev/null | grep -q '^Default Sink: speakers$' && return 0
    sleep 0.1
  done
  stop_private_pipewire
  return 1
}

# stop_private_pipewire: ends what start_private_pipewire started, the server last.
stop_private_pipewire() {
  local i
  for ((i = ${#pipewire_pids[@]} - 1; i >= 0; i--)); do kill "${pipewire_pids[i]}" 2>/dev/null; done
  for pid in "${pipewire_pids[@]}"; do wait "$pid" 2>/dev/null; done
  pipewire_pids=()
}
