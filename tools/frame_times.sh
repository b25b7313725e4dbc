#!/bin/sh
# The window's frame times under a virtual display, autoplay on screen:
#   tools/frame_times.sh [BUILD_DIR] [--seconds N] [--size WxH] [--out FILE] [--rss SECONDS] [--cache-mb N] [--full-redraw] [--maps]
# --rss prints the resident size, the heap and the caches every SECONDS.
# --cache-mb sets the renderer's texture budget, to weigh it against memory.
# --full-redraw draws every frame whole, to weigh the partial redraw.
# --maps adds to each memory line the resident size by mapping and each malloc arena.
# Without --size the window is the one a player gets (540x960).
# Pin it as the budget says with: taskset -c 0,1 tools/frame_times.sh ...
# CASCADE_RENDERER=software|opengl forces the renderer measured.
set -e
build=build/release
case "$1" in -*|"") ;; *) build=$1; shift ;; esac
exec xvfb-run -a -s "-screen 0 1200x2000x24" "$build/cascade_frame_times" "$@"
