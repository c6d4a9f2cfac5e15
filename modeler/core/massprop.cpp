// Mass properties by projection, face and volume integrals.
#include "massprop.h"

#include <math.h>
#include <string.h>

#include "coreint.h"

namespace {

// Sums the faces' contributions to ten volume integrals in double precision, then turns them into
// mass, centre and inertia. Each usable face is projected along the dominant axis of its normal,
// integrated edge by edge around the projected outline and lifted back onto its plane. By the
// divergence theorem, the sum over a closed surface is then a volume integral. The record is
// allocated after the sums and filled with values narrowed to float.
struct projectionDef {
  double P1, Pa, Pb, Paa, Pab, Pbb, Paaa, Paab, Pabb, Pbbb;
};

// Integrals over the face's outline projected on the A-B plane.
void projectionIntegrals(const obj3dDef *obj, const face3dDef *f, int A, int B, projectionDef *p)
{
  memset(p, 0, sizeof *p);
  int n = f->nbPoints;
  for (int k = 0; k < n; k++) {
    const vertex3dDef *v0 = &obj->vertices[f->vertexIndexes[k]];
    // The modulo closes the outline from the last point to the first. A counter-clockwise unit
    // square sums P1 to 2, halved below to an area of 1; clockwise it gives -1.
    const vertex3dDef *v1 = &obj->vertices[f->vertexIndexes[(k + 1) % n]];
    double a0 = vec3dGet(v0, A), b0 = vec3dGet(v0, B);
    double a1 = vec3dGet(v1, A), b1 = vec3dGet(v1, B);
    double da = a1 - a0, db = b1 - b0;
    double a0_2 = a0 * a0, a0_3 = a0_2 * a0, a0_4 = a0_3 * a0;
    double b0_2 = b0 * b0, b0_3 = b0_2 * b0, b0_4 = b0_3 * b0;
    double a1_2 = a1 * a1, a1_3 = a1_2 * a1;
    double b1_2 = b1 * b1, b1_3 = b1_2 * b1;

    double C1 = a1 + a0;
    double Ca = a1 * C1 + a0_2, Caa = a1 * Ca + a0_3, Caaa = a1 * Caa + a0_4;
    double Cb = b1 * (b1 + b0) + b0_2, Cbb = b1 * Cb + b0_3, Cbbb = b1 * Cbb + b0_4;
    double Cab = 3 * a1_2 + 2 * a1 * a0 + a0_2, Kab = a1_2 + 2 * a1 * a0 + 3 * a0_2;
    double Caab = a0 * Cab + 4 * a1_3, Kaab = a1 * Kab + 4 * a0_3;
    double Cabb = 4 * b1_3 + 3 * b1_2 * b0 + 2 * b1 * b0_2 + b0_3;
    double Kabb = b1_3 + 2 * b1_2 * b0 + 3 * b1 * b0_2 + 4 * b0_3;

    p->P1 += db * C1;
    p->Pa += db * Ca;
    p->Paa += db * Caa;
    p->Paaa += db * Caaa;
    p->Pb += da * Cb;
    p->Pbb += da * Cbb;
    p->Pbbb += da * Cbbb;
    p->Pab += db * (b1 * Cab + b0 * Kab);
    p->Paab += db * (b1 * Caab + b0 * Kaab);
    p->Pabb += da * (a1 * Cabb + a0 * Kabb);
  }
  p->P1 /= 2.0;
  p->Pa /= 6.0;
  p->Paa /= 12.0;
  p->Paaa /= 20.0;
  // The sums for powers of b run over da instead of db, which reverses their sign, hence the
  // negative divisors.
  p->Pb /= -6.0;
  p->Pbb /= -12.0;
  p->Pbbb /= -20.0;
  p->Pab /= 24.0;
  p->Paab /= 60.0;
  p->Pabb /= -60.0;
}

// Rejects what the integrals cannot take: a face without points, an index outside the vertex
// array, or a zero normal, for which 1 / nC would divide by zero.
int faceUsable(const obj3dDef *obj, const face3dDef *f)
{
  if (f->nbPoints < 1 || !f->vertexIndexes)
    return 0;
  for (int k = 0; k < f->nbPoints; k++)
    if (f->vertexIndexes[k] < 0 || f->vertexIndexes[k] >= obj->nbVertices)
      return 0;
  return f->norm.x != 0.0f || f->norm.y != 0.0f || f->norm.z != 0.0f;
}

}  // namespace

massPropsDef *obj3dMassProperties(const obj3dDef *mesh, float density)
{
  double T0 = 0, T1[3] = {0, 0, 0}, T2[3] = {0, 0, 0}, TP[3] = {0, 0, 0};
  for (int i = 0; i < mesh->nbFaces && mesh->faces && mesh->vertices; i++) {
    const face3dDef *f = &mesh->faces[i];
    if (!faceUsable(mesh, f))
      continue;
    double n[3] = {f->norm.x, f->norm.y, f->norm.z};
    double ax = fabs(n[0]), ay = fabs(n[1]), az = fabs(n[2]);
    // Dropping the axis of the largest normal component keeps 1 / nC within about 1.73 in size for
    // a unit normal. A and B follow C cyclically, so the outline's orientation matches the sign of
    // nC.
    int C = ax > ay && ax > az ? 0 : (ay > az ? 1 : 2);
    int A = (C + 1) % 3, B = (A + 1) % 3;

    projectionDef p;
    projectionIntegrals(mesh, f, A, B, &p);
    // The lifting formulas below write the plane as n . p + w = 0, while D is n . p.
    double w = -(double)f->D;
    double nA = n[A], nB = n[B], nC = n[C];
    double k1 = 1.0 / nC, k2 = k1 * k1, k3 = k2 * k1, k4 = k3 * k1;

    double Fa = k1 * p.Pa, Fb = k1 * p.Pb;
    double Fc = -k2 * (nA * p.Pa + nB * p.Pb + w * p.P1);
    double Faa = k1 * p.Paa, Fbb = k1 * p.Pbb;
    double Fcc = k3 * (nA * nA * p.Paa + 2 * nA * nB * p.Pab + nB * nB * p.Pbb +
                       w * (2 * (nA * p.Pa + nB * p.Pb) + w * p.P1));
    double Faaa = k1 * p.Paaa, Fbbb = k1 * p.Pbbb;
    double Fccc = -k4 * (nA * nA * nA * p.Paaa + 3 * nA * nA * nB * p.Paab + 3 * nA * nB * nB * p.Pabb +
                         nB * nB * nB * p.Pbbb + 3 * w * (nA * nA * p.Paa + 2 * nA * nB * p.Pab + nB * nB * p.Pbb) +
                         w * w * (3 * (nA * p.Pa + nB * p.Pb) + w * p.P1));
    double Faab = k1 * p.Paab;
    double Fbbc = -k2 * (nA * p.Pabb + nB * p.Pbbb + w * p.Pbb);
    double Fcca = k3 * (nA * nA * p.Paaa + 2 * nA * nB * p.Paab + nB * nB * p.Pabb +
                        w * (2 * (nA * p.Paa + nB * p.Pab) + w * p.Pa));

    // The volume needs just the x axis, whose role depends on the projection. For a unit cube with
    // a corner at the origin only the face x = 1 adds: C = 0, w = -1 and P1 = 1 give Fc = 1, so T0
    // = 1.
    T0 += n[0] * (A == 0 ? Fa : (B == 0 ? Fb : Fc));
    T1[A] += nA * Faa;
    T1[B] += nB * Fbb;
    T1[C] += nC * Fcc;
    T2[A] += nA * Faaa;
    T2[B] += nB * Fbbb;
    T2[C] += nC * Fccc;
    // B follows A cyclically, so TP holds the integrals of xy, yz and zx in that order.
    TP[A] += nA * Faab;
    TP[B] += nB * Fbbc;
    TP[C] += nC * Fcca;
  }
  for (int a = 0; a < 3; a++) {
    T1[a] /= 2.0;
    T2[a] /= 3.0;
    TP[a] /= 2.0;
  }

  massPropsDef *r = (massPropsDef *)memCalloc(1, sizeof(massPropsDef));
  if (!r)
    return NULL;
  double rho = density;
  double mass = rho * T0;
  double c[3] = {T1[0] / T0, T1[1] / T0, T1[2] / T0};
  double I[9];
  I[0] = rho * (T2[1] + T2[2]);
  I[4] = rho * (T2[2] + T2[0]);
  I[8] = rho * (T2[0] + T2[1]);
  I[1] = I[3] = -rho * TP[0];
  I[5] = I[7] = -rho * TP[1];
  I[2] = I[6] = -rho * TP[2];
  // Shifts the tensor from the origin to the centre of mass. The unit cube at density 1 gets 2/3 -
  // (1/4 + 1/4) = 1/6 on the diagonal and -1/4 + 1/4 = 0 off it.
  I[0] -= mass * (c[1] * c[1] + c[2] * c[2]);
  I[4] -= mass * (c[2] * c[2] + c[0] * c[0]);
  I[8] -= mass * (c[0] * c[0] + c[1] * c[1]);
  I[1] = I[3] = I[1] + mass * c[0] * c[1];
  I[5] = I[7] = I[5] + mass * c[1] * c[2];
  I[2] = I[6] = I[2] + mass * c[2] * c[0];

  r->density = density;
  r->mass = (float)mass;
  r->center.x = (float)c[0];
  r->center.y = (float)c[1];
  r->center.z = (float)c[2];
  for (int i = 0; i < 9; i++)
    r->inertia[i] = (float)I[i];
  return r;
}

void massPropsFree(massPropsDef *p)
{
  coreFree(p);
}
