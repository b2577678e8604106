// Writes the LV2 bundle's Turtle from the effect's declarations, at build time:
//   harrowbinder_lv2_turtle BUNDLE_DIR BINARY_NAME EDITOR_BINARY_NAME DESCRIPTION_NAME

#include <cstdio>

#include "HarrowbinderLV2.h"

int main(int argc, char** argv)
{
  if (argc != 5)
  {
    std::fprintf(stderr, "usage: %s BUNDLE_DIR BINARY_NAME EDITOR_BINARY_NAME DESCRIPTION_NAME\n", argv[0]);
    return 2;
  }
  if (!HarrowbinderLV2::WriteTurtle(argv[1], argv[2], argv[3], argv[4]))
  {
    std::fprintf(stderr, "%s: cannot write the Turtle files into %s\n", argv[0], argv[1]);
    return 1;
  }
  return 0;
}
