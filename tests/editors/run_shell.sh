#!/bin/sh
# Runs a test script in its shell, without the user's start-up files, or
# skips it, saying why, where that shell is missing.
#   run_shell.sh bash|zsh SCRIPT ARG...
shell=$1
# The programs show the screen of the C locale, whatever the caller's.
unset LANGUAGE LANG $(env | sed -n 's/^\(LC_[A-Za-z_]*\)=.*/\1/p')
command -v "$shell" >/dev/null || { echo "skipped: no $shell here (Debian: $shell)"; exit 77; }
shift
case $shell in
bash) exec bash --norc --noprofile "$@" ;;
*) exec "$shell" -f "$@" ;;
esac
