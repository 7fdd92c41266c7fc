#!/usr/bin/env bash
# Fairy-Max without the "computer" command. Fairy-Max 5.0b answers that command with
# "Error (unknown command): computer" and then, more often than not, dies of a segmentation
# fault; a case that needs an opponent alive until the match script gives up cannot use it
# as it is.
fairymax=$(PATH=$PATH:/usr/games command -v fairymax) || exit 127
grep --line-buffered -v '^computer$' | "$fairymax" "$@"
