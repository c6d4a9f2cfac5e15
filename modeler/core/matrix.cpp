// Matrices of any shape.
#include "matrix.h"

#include <string.h>

#include "zvmem.h"

// Makes and combines float matrices whose elements lie column after column. Each result is a new
// record from matrixNew that the caller frees with matrixFree, and the inputs stay as they were.
matrixDef *matrixNew(int rows, int cols)
{
  // The product is taken in 64 bits, so a huge shape cannot wrap past the test; the limit of 1 <<
  // 28 elements keeps count within an int.
  if (rows <= 0 || cols <= 0 || (int64_t)rows * cols > (1 << 28))
    return NULL;
  matrixDef *m = (matrixDef *)memAlloc(sizeof(matrixDef));
  if (!m)
    return NULL;
  m->rows = rows;
  m->cols = cols;
  m->count = rows * cols;
  m->values = (float *)memCalloc(m->count, sizeof(float));
  if (!m->values) {
    memFree(m);
    return NULL;
  }
  for (int i = 0; i < rows && i < cols; i++)
    m->values[i + i * rows] = 1.0f;
  return m;
}

void matrixFree(matrixDef *m)
{
  if (!m)
    return;
  memFree(m->values);
  memFree(m);
}

matrixDef *matrixDup(const matrixDef *m)
{
  if (!m)
    return NULL;
  matrixDef *r = matrixNew(m->rows, m->cols);
  if (r)
    memcpy(r->values, m->values, sizeof(float) * m->count);
  return r;
}

int matrixAdd(matrixDef **out, const matrixDef *a, const matrixDef *b)
{
  *out = NULL;
  if (!a || !b || a->rows != b->rows || a->cols != b->cols)
    return 0;
  matrixDef *r = matrixNew(a->rows, a->cols);
  if (!r)
    return 0;
  for (int i = 0; i < r->count; i++)
    r->values[i] = a->values[i] + b->values[i];
  *out = r;
  return 1;
}

int matrixMul(matrixDef **out, const matrixDef *a, const matrixDef *b)
{
  *out = NULL;
  if (!a || !b || b->cols != a->rows)
    return 0;
  matrixDef *r = matrixNew(b->rows, a->cols);
  if (!r)
    return 0;
  for (int row = 0; row < r->rows; row++)
    for (int col = 0; col < r->cols; col++) {
      // Row of b times column of a, since b is applied after a: a 2 x 3 b and a 3 x 4 a give a 2 x
      // 4 result.
      float s = 0.0f;
      for (int k = 0; k < b->cols; k++)
        s += b->values[row + k * b->rows] * a->values[k + col * a->rows];
      r->values[row + col * r->rows] = s;
    }
  *out = r;
  return 1;
}
