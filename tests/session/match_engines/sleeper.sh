#!/usr/bin/env bash
# An xboard engine that hangs once asked for its first move: it reads and answers nothing more,
# so it loses on time (and is killed when the match ends).
while read -r line; do
  case "$line" in
    protover*) echo "feature usermove=1 sigint=0 sigterm=0 myname=\"Sleeper\" done=1" ;;
    usermove*|go) exec sleep 3600 ;;
    quit) exit 0 ;;
  esac
done
