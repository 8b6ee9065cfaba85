#!/bin/sh
# Runs a test script in its shell, without the user's start-up files, or
# skips it, saying why, where that shell is missing.
#   run_shell.sh bash|zsh SCRIPT ARG...
shell=$1
command -v "$shell" >/dev/null || { echo "skipped: no $shell here (Debian: $shell)"; exit 77; }
shift
case $shell in
bash) exec bash --norc --noprofile "$@" ;;
*) exec "$shell" -f "$@" ;;
esac
