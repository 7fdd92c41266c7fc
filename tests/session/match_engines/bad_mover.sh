#!/usr/bin/env bash
# An xboard engine that answers every move with e7e5, so its second move (or its first as
# White) is illegal.
while read -r line; do
  case "$line" in
    protover*) echo "feature usermove=1 sigint=0 sigterm=0 myname=\"Bad Mover\" done=1" ;;
    usermove*|go) echo "move e7e5" ;;
    quit) exit 0 ;;
  esac
done
