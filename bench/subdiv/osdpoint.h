// A position as OpenSubdiv's primvar refiner wants it.
#pragma once

struct osdPointDef {
  float p[3];
  void Clear(void * = 0) { p[0] = p[1] = p[2] = 0.0f; }
  void AddWithWeight(const osdPointDef &s, float w)
  {
    for (int i = 0; i < 3; i++)
      p[i] += w * s.p[i];
  }
};
