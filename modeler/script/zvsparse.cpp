// Running one parse over the compile source.
#include "zvsparse.h"

#include "zvsbuf.h"
#include "zvscan.h"

int scriptParseSource(int firstLine)
{
  scanReadPos = sbufText();
  scanReset();
  yylineno = firstLine;
  int r = yyparse();
  scanReset();
  return r;
}
