# psx_gte_strict_c(TARGET [WERROR]): a C host of the public headers, built as
# strict C11 with the compiler's warnings (as errors with WERROR).
function(psx_gte_strict_c target)
  cmake_parse_arguments(arg "WERROR" "" "" ${ARGN})
  set_target_properties(${target} PROPERTIES C_STANDARD 11 C_STANDARD_REQUIRED ON C_EXTENSIONS OFF)
  if(CMAKE_C_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra -pedantic $<$<BOOL:${arg_WERROR}>:-Werror>)
  endif()
endfunction()
