#include "dupmodes.h"

int chooseDuplicateMode()
{
  // Until the dialog is built every choice is "Cancel duplicate process".
  return 5;
}

void openDuplicateObjectsWindow()
{
}
