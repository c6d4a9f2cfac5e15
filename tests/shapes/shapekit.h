// Shapes suite test kit: helpers the tool tests share.
#pragma once

#include <vector>

#include "graphobj.h"

// The kinds of a popup's items in order, -1 for a separator.
inline std::vector<int> shapekitItemKinds(graphObjDef *m)
{
  std::vector<int> out;
  for (int i = 0; i < m->menu.count; i++)
    out.push_back(m->menu.items[i].label ? m->menu.items[i].kind : -1);
  return out;
}
