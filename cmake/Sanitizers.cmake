# HB_SANITIZE applies to everything built in this tree, so that instrumented code never calls
# uninstrumented copies of our own libraries.
if(HB_SANITIZE)
  add_compile_options(-fsanitize=${HB_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=${HB_SANITIZE})
endif()
