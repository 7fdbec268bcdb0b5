// delvo-gallery FOLDER: draws the gallery's windows headless and writes them
// as PNG files into FOLDER, for a person to look at.
#include <cstdio>

#include "host/gallery/gallery_scenes.h"
#include "platform/files/paths.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: delvo-gallery FOLDER\n");
    return 2;
  }
  return gallery_write(argv[1]) ? 0 : 1;
}
