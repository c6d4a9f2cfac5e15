#!/bin/sh
# Regenerates the reference images of the raster filter and resampling tests
# with ImageMagick 6 (Q16).  The tests read only the committed results.
#   sh tests/data/filters/make-fixtures.sh
set -e
cd "$(dirname "$0")"

# Test inputs: gradients, a smooth bump, hashed noise and a hard black/white
# block (so that sharpening and Mitchell's lobes overshoot and get clamped).
python3 - <<'PY'
def image(w, h, name):
    out = bytearray()
    for y in range(h):
        for x in range(w):
            n = ((x * 73856093) ^ (y * 19349663)) & 0xFFFF
            r = (x * 255) // (w - 1)
            g = (y * 255) // (h - 1)
            b = (n * 97) % 256
            if w // 3 <= x < w // 2 and h // 3 <= y < (2 * h) // 3:
                r, g, b = (255, 255, 255) if (x + y) % 5 else (0, 0, 0)
            out += bytes((r, g, b))
    with open(name, 'wb') as f:
        f.write(b'P6\n%d %d\n255\n' % (w, h) + bytes(out))
image(32, 24, 'src32x24.ppm')
image(16, 12, 'src16x12.ppm')
image(48, 36, 'src48x36.ppm')
PY

# Convolutions with edge pixels repeated, one file per kernel row of the
# filter table: the integer weights scaled by 1 / divisor.  Correlate applies
# the weights unrotated, as the filters do.
conv() {
  scale=$(python3 -c "print(repr(1.0 / $2))")
  convert src32x24.ppm -virtual-pixel edge -define convolve:scale="$scale" \
    -morphology Correlate "$3" -depth 8 "conv$1.ppm"
}
conv 01 10 '3x3: 0,0,0 0,11,0 0,0,0'
conv 02 10 '3x3: 0,0,0 0,9,0 0,0,0'
conv 03 158 '5x5: 0,1,2,1,0 1,3,10,3,1 2,10,90,10,2 1,3,10,3,1 0,1,2,1,0'
conv 04 25 '3x3: 1,3,1 3,9,3 1,3,1'
conv 05 25 '5x5: 1,1,1,1,1 1,1,1,1,1 1,1,1,1,1 1,1,1,1,1 1,1,1,1,1'
conv 06 25 '3x3: -1,-3,-1 -3,41,-3 -1,-3,-1'
conv 07 25 '5x5: -1,-1,-1,-1,-1 -1,-1,-1,-1,-1 -1,-1,49,-1,-1 -1,-1,-1,-1,-1 -1,-1,-1,-1,-1'
conv 08 25 '5x5: -1,-1,-1,-1,-1 -1,3,4,3,-1 -1,4,13,4,-1 -1,3,4,3,-1 -1,-1,-1,-1,-1'
conv 09 9 '5x5: 0,0,0,0,0 0,0,0,0,0 1,2,3,2,1 0,0,0,0,0 0,0,0,0,0'
conv 10 9 '5x5: 0,0,1,0,0 0,0,2,0,0 0,0,3,0,0 0,0,2,0,0 0,0,1,0,0'
conv 11 8 '3x3: -1,-1,-1 -1,8,-1 -1,-1,-1'
conv 12 4 '5x5: -1,0,0,0,0 0,-2,0,0,0 0,0,4,0,0 0,0,0,0,0 0,0,0,0,0'

# Mitchell resampling.  Two differences of convention are taken out here:
# - The resampler samples result pixel i at source position i / scale (pixel
#   corners aligned); ImageMagick samples at (i + 0.5) / scale - 0.5 (pixel
#   centres aligned).  For a scale of 3 the two grids meet one result pixel
#   apart, so the test compares result pixel i with ImageMagick's pixel i + 1.
#   For a scale of 1/3 they meet one source pixel apart, so ImageMagick gets
#   the source with one extra column and row in front (and two behind, to
#   keep the scale exact): its pixel i then samples where the resampler's does.
# - The resampler runs the horizontal pass first; ImageMagick runs the
#   vertical pass first when both factors are equal.  Both clamp the
#   intermediate image, so at hard edges the order shows; transposing around
#   the resize makes ImageMagick's first pass the horizontal one.
mitchell() {
  convert "$1" -transpose -filter Mitchell -resize "$2"! -transpose -depth 8 "$3"
}
mitchell src16x12.ppm 36x48 mitchell-up48x36.ppm
python3 - <<'PY'
def read(name):
    magic, size, depth, rest = open(name, 'rb').read().split(b'\n', 3)
    w, h = size.split()
    return int(w), int(h), rest
w, h, px = read('src48x36.ppm')
out = bytearray()
for y in range(-1, h + 2):
    for x in range(-1, w + 2):
        sx, sy = min(max(x, 0), w - 1), min(max(y, 0), h - 1)
        out += px[(sy * w + sx) * 3:(sy * w + sx) * 3 + 3]
with open('pad51x39.ppm', 'wb') as f:
    f.write(b'P6\n%d %d\n255\n' % (w + 3, h + 3) + bytes(out))
PY
mitchell pad51x39.ppm 13x17 mitchell-down17x13.ppm
rm pad51x39.ppm
