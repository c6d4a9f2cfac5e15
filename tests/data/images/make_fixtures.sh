#!/usr/bin/env bash
# Remakes the codec fixtures of this folder (run by hand; the tests only read
# the committed files).  Every picture comes from one 7 x 5 source with runs
# and odd widths; expected pixels are the reference decoders' output as P6
# files: ImageMagick for PCX, BMP and GIF, netpbm for TGA, djpeg for JPEG.
set -euo pipefail
cd "$(dirname "$0")"
IM=/usr/bin/convert

python3 - <<'EOF'
w, h = 7, 5
px = []
for y in range(h):
    for x in range(w):
        if y == 0:
            c = (200, 30, 90)                        # one run across the row
        elif y == 2:
            k = x // 3
            c = (k * 90, 255 - k * 60, 40)           # runs of three
        else:
            c = ((x * 37 + y * 11) % 256, (y * 53 + x * 5) % 256, (x * y * 29 + 40) % 256)
        px += c
open('src.ppm', 'wb').write(b'P6\n%d %d\n255\n' % (w, h) + bytes(px))
EOF

alpha=(-alpha set -channel A -fx "(i+j)/12" +channel -type truecolormatte)
$IM src.ppm -type palette pcx8.pcx
$IM src.ppm -type truecolor pcx24.pcx
$IM src.ppm -type palette tga8.tga
$IM src.ppm -type palette -compress RLE tga8rle.tga
$IM src.ppm -type truecolor tga24.tga
$IM src.ppm -type truecolor -orient TopLeft tga24top.tga
$IM src.ppm -type truecolor -compress RLE tga24rle.tga
$IM src.ppm "${alpha[@]}" tga32.tga
$IM src.ppm "${alpha[@]}" -compress RLE tga32rle.tga
$IM src.ppm -type palette -compress none BMP3:bmp8.bmp
$IM src.ppm -type palette -compress none bmp8v5full.bmp
$IM src.ppm -type palette BMP3:bmp8rle.bmp
$IM src.ppm -type truecolor BMP3:bmp24.bmp
$IM src.ppm "${alpha[@]}" -define bmp3:alpha=true BMP3:bmp32.bmp
$IM src.ppm gif.gif
# Noise of 256 colours: codes grow to 12 bits and the dictionary fills.
$IM -seed 7 -size 61x53 xc: +noise Random -colors 256 gifnoise.gif
$IM src.ppm -interlace GIF gifinterlaced.gif
$IM src.ppm \( src.ppm -crop 5x3+1+1 +repage -negate -page +1+1 \) -adjoin gifmulti.gif
$IM src.ppm -quality 90 jpgcolor.jpg
$IM src.ppm -colorspace gray jpggrey.jpg
$IM src.ppm -colorspace cmyk jpgcmyk.jpg
$IM src.ppm -interlace JPEG jpgprogressive.jpg

# Files ImageMagick does not write, made from those it did.
python3 - <<'EOF'
import struct

def ppm(path):
    d = open(path, 'rb').read()
    parts = d.split(b'\n', 3)
    w, h = map(int, parts[1].split())
    return w, h, parts[3]

w, h, rgb = ppm('src.ppm')
# 16-bit TGA, x-5-5-5: raw top row first, and run-length bottom row first.
words = []
for i in range(w * h):
    r, g, b = (c >> 3 for c in rgb[3 * i:3 * i + 3])
    words.append(r << 10 | g << 5 | b)
def tga16(path, rle, top):
    rows = [words[y * w:(y + 1) * w] for y in range(h)]
    if not top:
        rows.reverse()
    body = b''
    for row in rows:
        if not rle:
            body += b''.join(struct.pack('<H', v) for v in row)
            continue
        x = 0
        while x < w:
            n = 1
            while x + n < w and row[x + n] == row[x] and n < 128:
                n += 1
            if n > 1:
                body += bytes([0x80 | (n - 1)]) + struct.pack('<H', row[x])
            else:
                body += bytes([0]) + struct.pack('<H', row[x])
            x += n
    head = struct.pack('<BBBHHBHHHHBB', 0, 0, 10 if rle else 2, 0, 0, 0, 0, 0, w, h, 16,
                       0x20 if top else 0)
    open(path, 'wb').write(head + body)
tga16('tga16.tga', False, True)
tga16('tga16rle.tga', True, False)

# An 8-bit BMP with a V5 header whose palette holds only the colours used.
d = open('bmp8v5full.bmp', 'rb').read()
off, hs = struct.unpack('<II', d[10:18])
rows = d[off:]
used = max(rows[y * 8 + x] for y in range(h) for x in range(w)) + 1
pal = d[14 + hs:14 + hs + 4 * used]
head = bytearray(d[:14 + hs])
struct.pack_into('<I', head, 10, 14 + hs + 4 * used)
struct.pack_into('<I', head, 46, used)
struct.pack_into('<I', head, 2, len(head) + len(pal) + len(rows))
open('bmp8v5.bmp', 'wb').write(bytes(head) + pal + rows)

# A 24-bit BMP stored top row first (negative height).
d = open('bmp24.bmp', 'rb').read()
stride = (w * 3 + 3) & ~3
rows = [d[54 + y * stride:54 + (y + 1) * stride] for y in range(h)]
head = bytearray(d[:54])
struct.pack_into('<i', head, 22, -h)
open('bmp24topdown.bmp', 'wb').write(bytes(head) + b''.join(reversed(rows)))

# A GIF with only a local colour table: the global table moves into the image.
d = open('gif.gif', 'rb').read()
packed = d[10]
size = 3 * (2 << (packed & 7))
table = d[13:13 + size]
rest = d[13 + size:]
i = 0
while rest[i] == 0x21:                               # skip extensions to the image
    i += 2
    while rest[i]:
        i += rest[i] + 1
    i += 1
assert rest[i] == 0x2C
desc = bytearray(rest[i:i + 10])
desc[9] = 0x80 | (packed & 7)
out = d[:10] + bytes([packed & 0x70]) + d[11:13] + rest[:i] + bytes(desc) + table + rest[i + 10:]
open('giflocal.gif', 'wb').write(out)
EOF
rm -f bmp8v5full.bmp

for f in pcx8.pcx pcx24.pcx bmp8.bmp bmp8v5.bmp bmp24.bmp bmp24topdown.bmp \
         bmp32.bmp gif.gif gifnoise.gif gifinterlaced.gif giflocal.gif; do
  $IM "$f" -alpha off "ppm:${f%.*}.expect.ppm"
done
# ImageMagick keeps TGA rows in file order whatever the descriptor says;
# netpbm honours it.
for f in tga8 tga8rle tga16 tga16rle tga24 tga24top tga24rle tga32 tga32rle; do
  tgatoppm "$f.tga" > "$f.expect.ppm"
done
$IM 'gifmulti.gif[1]' +repage ppm:gifmulti.expect.ppm
for f in jpgcolor jpggrey jpgprogressive; do
  djpeg -pnm "$f.jpg" > "$f.expect.pnm"
done
rm -f src.ppm
