// Reads the input as a documentation file and keeps its head as the
// documentation command does.  Besides the sanitizers: the head is the whole
// input, or the input up to the end of its first line that holds the marker
// followed by the added line break, and no line before that one holds it.
#include <stdint.h>
#include <stdlib.h>

#include <string>

#include "helpgen.h"
#include "htmltoc.h"

static int holdsMarker(const std::string &line)
{
  return htmlFindNoCase(line.c_str(), "<START_GENERATED_DOC>") != NULL;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  std::string text((const char *)data, size);
  std::string head = documentationHead(text);
  if (head == text)
    return 0;
  // A marker line with its own break gets one more; the last line without
  // one gets two.
  size_t kept = head.size() - 1;
  if (kept > text.size())
    kept = head.size() - 2;
  if (kept > text.size() || head.compare(0, kept, text, 0, kept) != 0 ||
      head.find_first_not_of('\n', kept) != std::string::npos)
    abort();
  std::string body = text.substr(0, kept);
  if (!body.empty() && body.back() == '\n')
    body.pop_back();
  size_t lf = body.rfind('\n');
  if (!holdsMarker(body.substr(lf == std::string::npos ? 0 : lf + 1)))
    abort();
  for (size_t at = 0; lf != std::string::npos && at <= lf;) {
    size_t end = body.find('\n', at);
    if (holdsMarker(body.substr(at, end - at)))
      abort();
    at = end + 1;
  }
  return 0;
}
