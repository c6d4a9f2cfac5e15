// Reads the input as a run of "txtgendp" chunks (a material's texture
// generator), anything else skipped, with one material script loaded whose
// identity ("gear" by "zv") the seeds name, so references bind.  Besides the
// sanitizers: a generator that comes back is bound to that script, is
// written again to exactly the size its size function gives, and reads back
// with its name.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "fuzzkit.h"
#include "modscript.h"
#include "texgen.h"
#include "texscript.h"
#include "zvmhost.h"

namespace {

modelScriptDef *script;

void loadScript()
{
  modelHostInstall();
  modelScriptSetWarn([](const char *, const char *) { abort(); });
  char dir[] = "/tmp/fuzz_txtgendpXXXXXX";
  if (!mkdtemp(dir))
    abort();
  std::string path = std::string(dir) + "/gear.zvs";
  FILE *f = fopen(path.c_str(), "w");
  if (!f)
    abort();
  fputs("funcdef zvmScriptType zvmGetScriptType(void) { return zvmMaterialScript; }\n"
        "funcdef void zvmInit(void) { zvmScriptIdentifier = \"gear\"; zvmScriptAuthor = \"zv\"; }\n"
        "funcdef void zvmGenerateTexture(point3d pos, vector3d normal)\n"
        "{ zvmGlossIntensity = point3dGetX(pos) + vector3dGetX(normal); }\n",
        f);
  fclose(f);
  script = modelScriptLoad(path.c_str());
  if (!script)
    abort();
  modelScriptAdd(script);
  unlink(path.c_str());
  rmdir(dir);
}

int readGenerator(FILE *f, chunkHeaderDef *h, int64_t)
{
  if (!chunkIs(h, "txtgendp"))
    return chunkSkip(f, h);
  textureGeneratorDef *g = NULL;
  if (!textureGeneratorChunkReadNew(f, h, &g)) {
    if (g)
      abort();
    return 0;
  }
  if (!g)
    return 1;
  if (scriptTextureGeneratorScript(g) != script || !g->name)
    abort();
  char *buf = NULL;
  size_t len = 0;
  FILE *out = open_memstream(&buf, &len);
  if (!out)
    abort();
  int ok = textureGeneratorChunkWrite(out, g);
  fclose(out);
  if (!ok || (int64_t)len != (int64_t)textureGeneratorChunkSize(g) + 12)
    abort();
  FILE *in = fmemopen(buf, len, "rb");
  chunkHeaderDef again;
  textureGeneratorDef *back = NULL;
  if (!in || !chunkHeaderRead(in, &again, (int64_t)len) || !textureGeneratorChunkReadNew(in, &again, &back) ||
      !back || strcmp(back->name, g->name) != 0)
    abort();
  fclose(in);
  free(buf);
  textureGeneratorFree(back);
  textureGeneratorFree(g);
  return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  if (!script)
    loadScript();
  return fuzzChunkInput(data, size, readGenerator);
}
