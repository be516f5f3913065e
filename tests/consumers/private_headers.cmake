# Targets that include each private header consumer.cmake names (PRIVATE_HEADERS, |-separated)
# in turn, for it to build and see fail: hosts reach the public headers only.
string(REPLACE "|" ";" private_headers "${PRIVATE_HEADERS}")
foreach(header IN LISTS private_headers)
  string(MAKE_C_IDENTIFIER "private_${header}" target)
  add_executable(${target} EXCLUDE_FROM_ALL ${CMAKE_CURRENT_LIST_DIR}/private_header.cpp)
  target_compile_definitions(${target} PRIVATE "PRIVATE_HEADER=\"${header}\"")
  target_link_libraries(${target} PRIVATE psx_gte::psx_gte psx_gte::psx_gte_check)
endforeach()
