# Sourced by the tests and measurements that play through a real sound server.

# shellcheck source=real_time.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/real_time.sh"

# start_private_pulseaudio FOLDER: starts a PulseAudio server of our own whose only sink is a
# null sink named "speakers" (48000 Hz; what it plays can be recorded from "speakers.monitor"),
# with its socket, state and log in FOLDER, and waits until it answers. Then PULSE_SERVER and
# SDL_AUDIODRIVER point at it, HOME and the XDG folders are in FOLDER, and $pulseaudio_pid is its
# process. Returns 1 when it could not be started (its log is FOLDER/pulseaudio.log).
start_private_pulseaudio() {
  local folder=$1 i
  mkdir -p "$folder/run"
  chmod 700 "$folder/run"
  export HOME=$folder XDG_CONFIG_HOME=$folder/config XDG_RUNTIME_DIR=$folder/run PULSE_SERVER=unix:$folder/run/native SDL_AUDIODRIVER=pulseaudio
  "${private_real_time[@]}" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --log-target=file:"$folder/pulseaudio.log" \
    -L "module-null-sink sink_name=speakers rate=48000" \
    -L "module-native-protocol-unix socket=$folder/run/native auth-anonymous=1" &
  pulseaudio_pid=$!
  for i in $(seq 300); do
    pactl info >/dev/null 2>&1 && return 0
    kill -0 "$pulseaudio_pid" 2>/dev/null || break
    sleep 0.1
  done
  kill "$pulseaudio_pid" 2>/dev/null
  wait "$pulseaudio_pid" 2>/dev/null
  return 1
}

# record_private_speakers FILE [CHANNELS]: records what the private server plays (its
# "speakers.monitor") into FILE, float samples at 48000 Hz as parecord writes them, mono unless
# CHANNELS says otherwise, and waits until the first fifth of a second is there. The recorder runs in real time where it may, so what it misses
# under a load is not counted against the player. $recorder_pid is its process.
# Returns 1 when it recorded nothing within 30 s.
record_private_speakers() {
  local file=$1 channels=${2:-1} i
  "${private_real_time[@]}" parecord -d speakers.monitor --raw --format=float32le --channels="$channels" --rate=48000 "$file" &
  recorder_pid=$!
  for i in $(seq 600); do
    [ "$(stat -c %s "$file" 2>/dev/null || echo 0)" -gt $((9600 * channels)) ] && return 0
    kill -0 "$recorder_pid" 2>/dev/null || break
    sleep 0.05
  done
  return 1
}
