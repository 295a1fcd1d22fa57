# Sourced by the helpers that start a private sound server.
# On a desktop the sound server's threads run in real time (through RTKit); where this process
# may set that itself, the private servers and their recorders run so too.
if [ -z "${private_real_time+set}" ]; then
  private_real_time=()
  if command -v chrt >/dev/null && chrt -r 5 true 2>/dev/null; then private_real_time=(chrt -r 5); fi
fi
