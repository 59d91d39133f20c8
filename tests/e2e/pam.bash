# pelk under PAM through pam_wrapper and pam_matrix, with the services and
# the password file of the script's own. Sourced by the scripts that drive
# the app lock, after harness.bash.

# Sets e2e_pam_wrapper and e2e_pam_matrix; skips the script where they are
# not installed.
e2e_pam_modules() {
  local candidate
  e2e_pam_wrapper=""
  for candidate in /usr/lib/x86_64-linux-gnu/libpam_wrapper.so /usr/lib/*/libpam_wrapper.so /usr/lib64/libpam_wrapper.so; do
    [[ -f $candidate ]] && { e2e_pam_wrapper=$candidate; break; }
  done
  e2e_pam_matrix="$(dirname "$e2e_pam_wrapper")/pam_wrapper/pam_matrix.so"
  [[ -n $e2e_pam_wrapper && -f $e2e_pam_matrix ]] || { echo "skipped: pam_wrapper is not installed"; exit 77; }
}

# Writes a launcher that runs $1 (pelk) under the wrapper with the services
# in $2 (only pelk runs under it, not the tools that drive it) and sets
# e2e_pam_launcher to its path. Needs e2e_pam_modules first.
e2e_pam_launcher() {
  e2e_pam_launcher="$e2e_work/pelk-under-pam"
  printf '#!/bin/sh\nLD_PRELOAD=%s PAM_WRAPPER=1 PAM_WRAPPER_SERVICE_DIR=%s exec %s "$@"\n' \
    "$e2e_pam_wrapper" "$2" "$1" >"$e2e_pam_launcher"
  chmod +x "$e2e_pam_launcher"
}
