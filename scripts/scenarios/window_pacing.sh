#!/usr/bin/env bash
# The chooser in a real window (Xvfb), vsync off, paced at 300 frames per second.
source "$(dirname "$0")/lib.sh"
vt_window_scenario window_pacing --fps 300 --interval 4 -- --frames 1500
