#pragma once

// What must hold beyond "no crash": a failed check prints where and why and aborts, which libFuzzer
// reports as a crash and keeps the input.

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition, what)                                                                          \
  do                                                                                                         \
  {                                                                                                          \
    if (!(condition))                                                                                        \
    {                                                                                                        \
      std::fprintf(stderr, "%s:%d: check failed: %s (%s)\n", __FILE__, __LINE__, #condition, what);          \
      std::abort();                                                                                          \
    }                                                                                                        \
  } while (false)
