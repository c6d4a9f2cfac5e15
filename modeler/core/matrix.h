// Matrices of any shape, stored column after column.
#pragma once

struct matrixDef {
  int rows;
  int cols;
  int count;       // rows * cols
  float *values;   // element (r, c) at r + c * rows; owned
};

// All elements 0 and 1 on the main diagonal.  NULL for a shape that is not
// positive or too large, or when memory runs out.  Free with matrixFree.
matrixDef *matrixNew(int rows, int cols);
// NULL is ignored.
void matrixFree(matrixDef *m);
// Deep copy; NULL gives NULL.
matrixDef *matrixDup(const matrixDef *m);
// 1 and *out a new matrix a + b when both exist and have the same shape;
// otherwise 0 with *out NULL.
int matrixAdd(matrixDef **out, const matrixDef *a, const matrixDef *b);
// 1 and *out a new matrix b x a (a applied first) when both exist and b's
// column count equals a's row count; it has b's rows and a's columns.
// Otherwise 0 with *out NULL.
int matrixMul(matrixDef **out, const matrixDef *a, const matrixDef *b);
