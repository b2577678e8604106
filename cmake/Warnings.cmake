# hb_warnings(target): the project's warning set, as errors when HB_WERROR is on.
function(hb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Wunused -Woverloaded-virtual)
  # Clang (the fuzz build) also warns of '&' on comparisons, which the DSP uses on purpose to stay
  # branch-free, and of a 'this' capture that calling a member template does need.
  target_compile_options(${target} PRIVATE
                         "$<$<CXX_COMPILER_ID:Clang>:-Wno-bitwise-instead-of-logical;-Wno-unused-lambda-capture>")
  if(HB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
