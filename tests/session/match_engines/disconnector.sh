#!/usr/bin/env bash
# Fairy-Max whose connection is cut when it is asked for its third move: its input ends and it
# sends nothing more. (xboard sends Fairy-Max bare moves: it does not ask for usermove.)
exec /usr/games/fairymax < <(
  n=0
  while IFS= read -r line; do
    case $line in
      [a-h][1-8][a-h][1-8]*|usermove*|go) n=$((n + 1)); [ $n -lt 3 ] || exit 0 ;;
    esac
    printf '%s\n' "$line"
  done)
