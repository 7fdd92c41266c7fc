#!/usr/bin/env bash
# Fairy-Max killed right after it has sent its third move, as a crashing engine would die.
pid=$$
exec /usr/games/fairymax > >(
  n=0
  while IFS= read -r line; do
    printf '%s\n' "$line"
    case $line in
      "move "*) n=$((n + 1)); [ $n -lt 3 ] || { kill -KILL $pid; exit 0; } ;;
    esac
  done)
