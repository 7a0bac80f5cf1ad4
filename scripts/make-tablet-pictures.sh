#!/usr/bin/env bash
# Draws the pictures of a day's tablets shown in the HTML report (resources/images).
# One 5 mg tablet is a white disc with its score lines; a fraction is the matching
# slice of a disc. "0.gif" (suspended day) is a crossed-out empty disc. Needs
# ImageMagick; run it again to remake the files.
set -euo pipefail
out="$(dirname "$0")/../resources/images"
mkdir -p "$out"

r=11          # tablet radius, pixels
slot=28       # width given to each tablet
h=28
cy=14

# draw_tablets NAME WHOLE QUARTERS
draw_tablets() {
  local name=$1 whole=$2 quarters=$3
  local count=$whole
  [ "$quarters" -gt 0 ] && count=$((count + 1))
  [ "$count" -eq 0 ] && count=1
  local width=$((count * slot + 4))
  local args=()
  local i cx
  for ((i = 0; i < whole; i++)); do
    cx=$((i * slot + slot / 2 + 2))
    args+=(-fill '#e8ecff' -stroke '#335' -strokewidth 1.5 -draw "circle $cx,$cy $((cx + r)),$cy")
    args+=(-stroke '#99a' -strokewidth 1 -draw "line $((cx - r + 3)),$cy $((cx + r - 3)),$cy"
           -draw "line $cx,$((cy - r + 3)) $cx,$((cy + r - 3))")
  done
  if [ "$quarters" -gt 0 ]; then
    cx=$((whole * slot + slot / 2 + 2))
    # faint outline of the whole tablet, then the slice that is taken
    args+=(-fill none -stroke '#ccd' -strokewidth 1 -draw "circle $cx,$cy $((cx + r)),$cy")
    local end=$((-90 + quarters * 90))
    args+=(-fill '#e8ecff' -stroke '#335' -strokewidth 1.5 -draw "path 'M $cx,$cy L $cx,$((cy - r)) A $r,$r 0 $([ "$quarters" -gt 2 ] && echo 1 || echo 0),1 $(awk -v a=$end -v cx=$cx -v cy=$cy -v r=$r 'BEGIN{pi=atan2(0,-1); printf "%.2f,%.2f", cx + r*cos(a*pi/180), cy + r*sin(a*pi/180)}') Z'")
  fi
  convert -size ${width}x${h} xc:white "${args[@]}" "$out/$name"
}

# suspended day
convert -size 32x${h} xc:white -fill none -stroke '#a33' -strokewidth 1.5 \
  -draw "circle 16,$cy $((16 + r)),$cy" -draw "line 8,6 24,22" "$out/0.gif"

draw_tablets q.gif 0 1
draw_tablets m.gif 0 2
draw_tablets t.gif 0 3
n=1
for w in 1 2 3; do
  draw_tablets ${w}c.gif $w 0
  draw_tablets ${w}q.gif $w 1
  draw_tablets ${w}m.gif $w 2
  draw_tablets ${w}t.gif $w 3
done
draw_tablets 4c.gif 4 0
