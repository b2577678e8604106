# HB_FUZZ builds the whole tree with libFuzzer's coverage instrumentation and the address and
# undefined-behaviour sanitizers, and the fuzz targets in fuzz/ on top. Clang only.
# HB_LINK_NO_UNDEFINED is the link option of shared libraries that must resolve every symbol: in this
# build the sanitizer runtimes live in the executables, so the libraries leave theirs to them.
set(HB_LINK_NO_UNDEFINED -Wl,--no-undefined)
if(HB_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR NOT CMAKE_C_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HB_FUZZ needs clang: -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14")
  endif()
  if(HB_SANITIZE)
    message(FATAL_ERROR "HB_FUZZ brings its own sanitizers; leave HB_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
  set(HB_LINK_NO_UNDEFINED "")
endif()
