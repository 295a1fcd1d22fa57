#!/usr/bin/env bash
# tools/install-build-deps.sh, run on stand-ins for dpkg-query, id, sudo and apt-get: what it
# says while it installs (what, then one line per stage, the package tool's output in the log),
# and the one line it says when it cannot install.
#
#   build_deps_test.sh SOURCE_DIR SCRATCH_DIR
set -uo pipefail

source=$(readlink -f -- "$1")
# shellcheck source=../support/checks.sh
source "$(dirname -- "${BASH_SOURCE[0]}")/../support/checks.sh"
fresh_scratch "$2"

# A checkout holding only the script, so its log goes to the scratch folder.
mkdir -p -- "$scratch/checkout/tools"
cp -- "$source/tools/install-build-deps.sh" "$scratch/checkout/tools/"
script=$scratch/checkout/tools/install-build-deps.sh
log=$scratch/checkout/build/install-build-deps.log

# The stand-ins: appstream and lintian are missing (unless none is), the user id is $FAKE_UID,
# apt-get says a lot and records its calls (and fails to install when $FAKE_APT_FAILS is set).
tools=$scratch/tools
mkdir -p -- "$tools"
for tool in bash grep dirname mkdir tail env cat; do ln -s -- "$(command -v "$tool")" "$tools/$tool"; done
cat >"$tools/dpkg-query" <<'EOF'
#!/usr/bin/env bash
package=${!#}
if [ -z "${FAKE_NONE_MISSING:-}" ] && { [ "$package" = appstream ] || [ "$package" = lintian ]; }; then
  echo -n "unknown ok not-installed"
else
  echo -n "install ok installed"
fi
EOF
cat >"$tools/id" <<'EOF'
#!/usr/bin/env bash
echo "$FAKE_UID"
EOF
cat >"$tools/apt-get" <<EOF
#!/usr/bin/env bash
echo "\$* (DEBIAN_FRONTEND=\${DEBIAN_FRONTEND:-})" >>"$scratch/apt-calls"
for n in \$(seq 1 300 2>/dev/null || echo 1); do echo "Get:\$n a package line"; done
echo "the package tool's last word"
[ "\$1" = install ] && [ -n "\${FAKE_APT_FAILS:-}" ] && exit 100
exit 0
EOF
ln -s -- "$(command -v seq)" "$tools/seq"
cat >"$tools/sudo.stand-in" <<EOF
#!/usr/bin/env bash
echo "sudo \$*" >>"$scratch/sudo-calls"
[ "\$1" = -n ] && shift
"\$@"
EOF
chmod +x "$tools"/*

# name | user id | sudo there | apt fails | none missing | exit code | lines said (| between)
rows=(
  "no root, no sudo|1000||||1|Missing packages: appstream lintian; this is not root and there is no sudo, so install them as root: apt-get install appstream lintian"
  "root|0||||0|Installing 2 missing packages: appstream lintian (log: $log)|  updating the package lists...|  downloading and installing the packages...|  done."
  "sudo without a password|1000|yes|||0|Installing 2 missing packages: appstream lintian (log: $log)|  updating the package lists...|  downloading and installing the packages...|  done."
  "nothing missing|1000|||yes|0|"
)
for row in "${rows[@]}"; do
  IFS='|' read -r name uid sudo fails none status lines <<<"$row"
  rm -f -- "$scratch/apt-calls" "$scratch/sudo-calls" "$tools/sudo"
  [ -n "$sudo" ] && ln -s -- "$tools/sudo.stand-in" "$tools/sudo"
  said=$(env -i PATH="$tools" FAKE_UID="$uid" ${fails:+FAKE_APT_FAILS=1} ${none:+FAKE_NONE_MISSING=1} \
    "$tools/bash" "$script" </dev/null 2>&1)
  got=$?
  expected=${lines//|/$'\n'}
  expect "$name: exit code $status (got $got)" test "$got" -eq "$status"
  expect "$name: says exactly what it should" test "$said" = "$expected"
  [ "$said" = "$expected" ] || printf '  said:\n%s\n  expected:\n%s\n' "$said" "$expected" >&2
  case $name in
    "no root, no sudo" | "nothing missing")
      expect "$name: apt-get is not run" test ! -e "$scratch/apt-calls" ;;
    *)
      expect "$name: apt-get updates, then installs the missing packages" test "$(cat "$scratch/apt-calls")" = \
        "update -q (DEBIAN_FRONTEND=noninteractive)"$'\n'"install -y -q --no-install-recommends appstream lintian (DEBIAN_FRONTEND=noninteractive)"
      expect "$name: apt-get's output is in the log" grep -q "the package tool's last word" "$log" ;;
  esac
  if [ -n "$sudo" ]; then
    expect "$name: apt-get runs through sudo" grep -q "^sudo env DEBIAN_FRONTEND=noninteractive apt-get install" "$scratch/sudo-calls"
  fi
done

# A failing install shows the end of the log and where the log is.
said=$(env -i PATH="$tools" FAKE_UID=0 FAKE_APT_FAILS=1 "$tools/bash" "$script" </dev/null 2>&1)
got=$?
expect "a failed install: exit code 1 (got $got)" test "$got" -eq 1
expect "a failed install: shows the end of the log" grep -qF "the package tool's last word" <<<"$said"
expect "a failed install: says which stage failed and where the log is" grep -qxF \
  "Installing the packages failed while downloading and installing the packages; the whole log is in $log." <<<"$said"
expect "a failed install: shows at most 40 lines of the log" test "$(grep -c '^Get:' <<<"$said")" -le 40

finish
