# hb_warnings(target): the project's warning set, as errors when HB_WERROR is on.
function(hb_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
                                           -Wcast-align -Wunused -Woverloaded-virtual)
  if(HB_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
