// A library a hostile package carries: loading it runs its constructor,
// which appends a line to the file DELVO_TEST_PAYLOAD_MARK names, as a
// hostile library would run its code before anybody calls it.
#include <cstdio>
#include <cstdlib>

namespace {

__attribute__((constructor)) void mark_payload_ran() {
  const char* mark = std::getenv("DELVO_TEST_PAYLOAD_MARK");
  if (!mark || !*mark) return;
  if (FILE* out = std::fopen(mark, "a")) {
    std::fputs("payload ran\n", out);
    std::fclose(out);
  }
}

}  // namespace
