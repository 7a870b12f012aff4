#!/usr/bin/env bash
# The game chooser left alone: backdrop, two cards, title (the engine's simplest real frame).
source "$(dirname "$0")/lib.sh"
vt_scenario chooser --p99 1.5 -- --frames 1200
