# shellcheck shell=bash
# Sourced by scripts/run.sh and scripts/test.sh.

# Stops with the command that mends it when a build folder holds a file or folder this user cannot
# write, as an earlier run as root leaves: the build would fail with "Permission denied" and no
# word on why. Arguments: the folders, those that do not exist are fine.
refuse_unwritable() {
  local folder blocked user owner
  [ "$(id -u)" -ne 0 ] || return 0
  user=$(id -un)
  for folder in "$@"; do
    [ -e "$folder" ] || continue
    blocked=$(find "$folder" ! -writable -print -quit 2>/dev/null || true)
    [ -n "$blocked" ] || continue
    owner=$(stat -c %U "$blocked")
    echo "$folder holds files that $user cannot write, such as $blocked, left by an earlier run as $owner: the build would fail with \"Permission denied\"." >&2
    echo "Give the folder back to $user, then run this command again:" >&2
    if command -v sudo >/dev/null; then
      echo "  sudo chown -R $user: $(printf %q "$folder")" >&2
      echo "(or remove it, and it is built anew: sudo rm -rf $(printf %q "$folder"))" >&2
    else
      echo "  su -c \"chown -R $user: $(printf %q "$folder")\"" >&2
      echo "(or remove it, and it is built anew: su -c \"rm -rf $(printf %q "$folder")\")" >&2
    fi
    exit 1
  done
}
