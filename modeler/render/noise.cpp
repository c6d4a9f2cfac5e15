// Lattice gradient noise, turbulence, cellular noise and colour disturbance.
#include "noise.h"

#include <math.h>
#include <time.h>

#include "tables.h"

namespace {

enum { B = 256, BM = 255, GRID = 32, PERIOD = 30 };

int permutation[B + B + 2];
float gradients[B + B + 2][3];
int noiseBuilt;

vec3dDef grid[GRID * GRID * GRID];
int gridBuilt;

int seedSet;
int noiseSeed;
// Where the noise's own stream stands (the shared generator's state while
// it draws for the noise); 0 before its first draw.
int streamState;

// Runs draw with the shared generator at the noise stream's state, then
// gives the generator its own state back.
template <typename Draw> void drawFromStream(Draw draw)
{
  int saved = randomGetSeed();
  if (!streamState)
    randomSetSeed(seedSet ? noiseSeed : (int)time(NULL));
  else
    randomSetSeed(streamState);
  draw();
  streamState = randomGetSeed();
  randomSetSeed(saved);
}

// The weights and offsets keep the classic reference's double constants, so
// the noise equals it bit for bit on the same tables.
inline float sCurve(float t) { return (float)(t * t * (3.0 - 2.0 * t)); }
inline float lerp(float w, float a, float b) { return a + w * (b - a); }
inline float at3(const float *g, float x, float y, float z) { return x * g[0] + y * g[1] + z * g[2]; }

// The lattice cell and offsets of one coordinate: b0 = trunc(t) AND 255 on
// the two's-complement integer.  Beyond the int range (where t is a whole
// number) an exact remainder gives the same bits without the undefined
// conversion.
inline void setup(float coord, int &b0, int &b1, float &r0, float &r1)
{
  float t = coord + 4096.0f;
  if (t > -2147483648.0f && t < 2147483648.0f) {
    int whole = (int)t;
    b0 = whole & BM;
    r0 = t - (float)whole;
  } else {
    b0 = (int)fmodf(t, 256.0f) & BM;
    r0 = 0.0f;
  }
  b1 = (b0 + 1) & BM;
  r1 = (float)(r0 - 1.0);
}

inline int finite3(const vec3dDef *p) { return isfinite(p->x) && isfinite(p->y) && isfinite(p->z); }

void buildGrid()
{
  drawFromStream([] {
    for (int i = 1; i <= PERIOD; i++)
      for (int j = 1; j <= PERIOD; j++)
        for (int k = 1; k <= PERIOD; k++) {
          vec3dDef &c = grid[(i * GRID + j) * GRID + k];
          c.x = (float)i + (float)((double)((randomInt() & 0xFFFFFF) - 0x7FFFFF) / 16777215.0);
          c.y = (float)j + (float)((double)((randomInt() & 0xFFFFFF) - 0x7FFFFF) / 16777215.0);
          c.z = (float)k + (float)((double)((randomInt() & 0xFFFFFF) - 0x7FFFFF) / 16777215.0);
        }
  });
  // Border cells copy the interior cell across the period, shifted by it.
  auto wrap = [](int n, float &shift) {
    shift = n == 0 ? -(float)PERIOD : n == GRID - 1 ? (float)PERIOD : 0.0f;
    return n == 0 ? PERIOD : n == GRID - 1 ? 1 : n;
  };
  for (int i = 0; i < GRID; i++)
    for (int j = 0; j < GRID; j++)
      for (int k = 0; k < GRID; k++) {
        float si, sj, sk;
        int ii = wrap(i, si), jj = wrap(j, sj), kk = wrap(k, sk);
        if (ii == i && jj == j && kk == k)
          continue;
        const vec3dDef &src = grid[(ii * GRID + jj) * GRID + kk];
        vec3dDef &dst = grid[(i * GRID + j) * GRID + k];
        dst.x = src.x + si;
        dst.y = src.y + sj;
        dst.z = src.z + sk;
      }
  gridBuilt = 1;
}

// Into [0, 30): the remainder equals adding or subtracting 30 step by step
// (every step but the last add is exact), without the steps.
inline float intoPeriod(float q)
{
  if (q >= 0.0f && q < (float)PERIOD)
    return q;
  q = fmodf(q, (float)PERIOD);
  if (q < 0.0f)
    q += (float)PERIOD;
  if (q >= (float)PERIOD)
    q -= (float)PERIOD;
  return q;
}

// trunc(v) as an int within -256..256: channels are clamped to 0..255
// afterwards, so a larger shift changes nothing; NaN shifts nothing.
inline int channelShift(float v)
{
  if (!(v == v))
    return 0;
  if (v > 256.0f)
    return 256;
  if (v < -256.0f)
    return -256;
  return (int)v;
}

inline int clampChannel(int c) { return c < 0 ? 0 : c > 255 ? 255 : c; }

}  // namespace

void perlinInit()
{
  drawFromStream([] {
    for (int i = 0; i < B; i++) {
      permutation[i] = i;
      for (int k = 0; k < 3; k++)
        gradients[i][k] = (float)((randomInt() % (B + B)) - B) / B;
      gradientNormalize(gradients[i]);
    }
    for (int i = B - 1; i > 0; i--) {
      int j = randomInt() % B;
      int k = permutation[i];
      permutation[i] = permutation[j];
      permutation[j] = k;
    }
  });
  for (int i = 0; i < B + 2; i++) {
    permutation[B + i] = permutation[i];
    for (int k = 0; k < 3; k++)
      gradients[B + i][k] = gradients[i][k];
  }
  noiseBuilt = 1;
}

float perlinNoise(const vec3dDef *p)
{
  if (!noiseBuilt)
    perlinInit();
  if (!finite3(p))
    return 0.0f;
  int bx0, bx1, by0, by1, bz0, bz1;
  float rx0, rx1, ry0, ry1, rz0, rz1;
  setup(p->x, bx0, bx1, rx0, rx1);
  setup(p->y, by0, by1, ry0, ry1);
  setup(p->z, bz0, bz1, rz0, rz1);
  int i = permutation[bx0], j = permutation[bx1];
  int b00 = permutation[i + by0], b10 = permutation[j + by0];
  int b01 = permutation[i + by1], b11 = permutation[j + by1];
  float sx = sCurve(rx0), sy = sCurve(ry0), sz = sCurve(rz0);

  float u = at3(gradients[b00 + bz0], rx0, ry0, rz0);
  float v = at3(gradients[b10 + bz0], rx1, ry0, rz0);
  float a = lerp(sx, u, v);
  u = at3(gradients[b01 + bz0], rx0, ry1, rz0);
  v = at3(gradients[b11 + bz0], rx1, ry1, rz0);
  float b = lerp(sx, u, v);
  float c = lerp(sy, a, b);

  u = at3(gradients[b00 + bz1], rx0, ry0, rz1);
  v = at3(gradients[b10 + bz1], rx1, ry0, rz1);
  a = lerp(sx, u, v);
  u = at3(gradients[b01 + bz1], rx0, ry1, rz1);
  v = at3(gradients[b11 + bz1], rx1, ry1, rz1);
  b = lerp(sx, u, v);
  float d = lerp(sy, a, b);
  return lerp(sz, c, d);
}

float perlinTurbulence(const vec3dDef *p, float frequency)
{
  // An endless frequency would halve forever.
  if (!isfinite(frequency))
    return 0.0f;
  if (frequency < 1.0f) {
    vec3dDef q = {p->x * frequency, p->y * frequency, p->z * frequency};
    return fabsf(perlinNoise(&q));
  }
  float sum = 0.0f;
  for (float f = frequency; f >= 1.0f; f /= 2.0f) {
    vec3dDef q = {p->x * f, p->y * f, p->z * f};
    sum += fabsf(perlinNoise(&q) / f);
  }
  return sum;
}

float perlinFrequencyNoise(const vec3dDef *p, float frequency)
{
  vec3dDef q = {p->x * frequency, p->y * frequency, p->z * frequency};
  return fabsf(perlinNoise(&q));
}

float dotArrayDistance(const vec3dDef *p, float frequency)
{
  if (!gridBuilt)
    buildGrid();
  vec3dDef q = {p->x * frequency, p->y * frequency, p->z * frequency};
  if (!finite3(&q))
    return 0.0f;
  q.x = intoPeriod(q.x);
  q.y = intoPeriod(q.y);
  q.z = intoPeriod(q.z);
  int ci = (int)q.x + 1, cj = (int)q.y + 1, ck = (int)q.z + 1;
  float f1 = 0.0f, f2 = 0.0f;
  int n = 0;
  for (int di = -1; di <= 1; di++)
    for (int dj = -1; dj <= 1; dj++)
      for (int dk = -1; dk <= 1; dk++, n++) {
        int i = (ci + di + GRID) % GRID, j = (cj + dj + GRID) % GRID, k = (ck + dk + GRID) % GRID;
        const vec3dDef &c = grid[(i * GRID + j) * GRID + k];
        float dx = q.x - c.x, dy = q.y - c.y, dz = q.z - c.z;
        float dist = sqrtf(dx * dx + dy * dy + dz * dz);
        if (n == 0 || dist < f1) {
          f2 = n == 0 ? dist : f1;
          f1 = dist;
        } else if (n == 1 || dist < f2) {
          f2 = dist;
        }
      }
  return f2 > 0.0f ? f1 / f2 : 0.0f;
}

void gradientNormalize(float v[3])
{
  float s = sqrtf(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (s == 0.0f)
    return;
  v[0] /= s;
  v[1] /= s;
  v[2] /= s;
}

int perlinPerturbColor(int rgb, float amplitude, const vec3dDef *p, float frequency)
{
  vec3dDef zxy = {p->z, p->x, p->y}, yzx = {p->y, p->z, p->x};
  int r = clampChannel(((rgb >> 16) & 255) - channelShift(perlinTurbulence(p, frequency) * amplitude));
  int g = clampChannel(((rgb >> 8) & 255) - channelShift(perlinTurbulence(&zxy, frequency) * amplitude));
  int b = clampChannel((rgb & 255) - channelShift(perlinTurbulence(&yzx, frequency) * amplitude));
  return (r << 16) | (g << 8) | b;
}

// The same shift d for the three channels, added with sign.
static int shiftColor(int rgb, int sign, float amplitude, const vec3dDef *p, float frequency)
{
  int d = channelShift(perlinTurbulence(p, frequency) * amplitude);
  d = sign * (d < 0 ? -d : d);
  int r = clampChannel(((rgb >> 16) & 255) + d);
  int g = clampChannel(((rgb >> 8) & 255) + d);
  int b = clampChannel((rgb & 255) + d);
  return (r << 16) | (g << 8) | b;
}

int perlinLighterColor(int rgb, float amplitude, const vec3dDef *p, float frequency)
{
  return shiftColor(rgb, 1, amplitude, p, frequency);
}

int perlinDarkerColor(int rgb, float amplitude, const vec3dDef *p, float frequency)
{
  return shiftColor(rgb, -1, amplitude, p, frequency);
}

void perlinSetSeed(int seed)
{
  seedSet = 1;
  noiseSeed = seed;
}

const int *perlinPermutation()
{
  if (!noiseBuilt)
    perlinInit();
  return permutation;
}

const float (*perlinGradients())[3]
{
  if (!noiseBuilt)
    perlinInit();
  return gradients;
}

void noiseReset()
{
  noiseBuilt = 0;
  gridBuilt = 0;
  seedSet = 0;
  noiseSeed = 0;
  streamState = 0;
}
