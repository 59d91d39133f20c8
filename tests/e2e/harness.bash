# Shared by the end-to-end scripts (sourced, not run): a private X server and
# private XDG folders, so a run never touches the user's own desktop or data.

e2e_folders=()

e2e_start_x() {
  local display_fd
  exec {display_fd}<> <(:)
  # -noreset: a client leaving (xdotool, xclip) must not reset the server.
  Xvfb -displayfd "$display_fd" -screen 0 1440x900x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  e2e_xvfb=$!
  local number=""
  read -r -t 20 -u "$display_fd" number || true
  exec {display_fd}>&-
  if [[ -z $number ]]; then echo "Xvfb did not start"; exit 1; fi
  export DISPLAY=":$number"
  export QT_QPA_PLATFORM=xcb
  for v in XDG_DATA_HOME XDG_CONFIG_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR; do
    local d; d=$(mktemp -d); chmod 700 "$d"; e2e_folders+=("$d"); export "$v=$d"
  done
}

e2e_cleanup() {
  [[ -n ${e2e_xvfb:-} ]] && kill "$e2e_xvfb" 2>/dev/null || true
  ((${#e2e_folders[@]})) && rm -rf "${e2e_folders[@]}" || true
}
