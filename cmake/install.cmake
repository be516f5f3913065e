# Install rules: the library, its public header, a CMake package exporting
# psx_gte::psx_gte (and psx_gte::psx_gte_check, the conformance checker's
# library, with the support libraries a static one links with, and
# psx_gte::psx_gte_pic, the model compiled position-independent for gte-check
# adapters that call it), pkg-config files (psx_gte, psx_gte_pic), the HDL
# files and (when built) the tools.
include(CMakePackageConfigHelpers)

set(psx_gte_cmake_dir ${CMAKE_INSTALL_LIBDIR}/cmake/psx_gte)

set(psx_gte_libraries psx_gte)
if(TARGET psx_gte_check)
  list(APPEND psx_gte_libraries psx_gte_check)
  install(FILES ${PROJECT_SOURCE_DIR}/check/include/psx/gte_check.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/psx)
  # A static checker links with the support library it was built over; a shared one holds it.
  get_target_property(psx_gte_check_type psx_gte_check TYPE)
  if(psx_gte_check_type STREQUAL "STATIC_LIBRARY")
    list(APPEND psx_gte_libraries psx_gte_support)
    if(TARGET psx_gte_support_gzip) # and zlib, which the package's config then finds
      list(APPEND psx_gte_libraries psx_gte_support_gzip)
      set(psx_gte_needs_zlib ON)
    endif()
  endif()
endif()
# An adapter is a shared library: one that calls this model links this copy.
if(TARGET psx_gte_pic)
  list(APPEND psx_gte_libraries psx_gte_pic)
endif()
install(TARGETS ${psx_gte_libraries} EXPORT psx_gte-targets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/psx/gte.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/psx)
install(EXPORT psx_gte-targets NAMESPACE psx_gte:: FILE psx_gte-targets.cmake DESTINATION ${psx_gte_cmake_dir})

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/psx_gte-config.cmake.in
                              ${PROJECT_BINARY_DIR}/psx_gte-config.cmake
                              INSTALL_DESTINATION ${psx_gte_cmake_dir})
configure_file(${CMAKE_CURRENT_LIST_DIR}/psx_gte-config-version.cmake.in
               ${PROJECT_BINARY_DIR}/psx_gte-config-version.cmake @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/psx_gte-config.cmake ${PROJECT_BINARY_DIR}/psx_gte-config-version.cmake
        DESTINATION ${psx_gte_cmake_dir})

# pkg-config: the prefix is found from the .pc file's own place, so the
# installed tree can be moved.
set(psx_gte_pc_dir ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH psx_gte_pc_to_prefix /prefix/${psx_gte_pc_dir} /prefix)
string(REGEX REPLACE "/$" "" psx_gte_pc_to_prefix "${psx_gte_pc_to_prefix}")
set(psx_gte_pc_names psx_gte)
if(TARGET psx_gte_pic)
  list(APPEND psx_gte_pc_names psx_gte_pic)
endif()
foreach(name IN LISTS psx_gte_pc_names)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${name}.pc.in ${PROJECT_BINARY_DIR}/${name}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${name}.pc DESTINATION ${psx_gte_pc_dir})
endforeach()

# The HDL files (docs/hdl.md): the package, the DPI-C bridge, and the example core
# with its benches and gte-check adapter, in share/psx_gte/hdl.
install(FILES ${PROJECT_SOURCE_DIR}/hdl/psx_gte_pkg.sv ${PROJECT_SOURCE_DIR}/hdl/psx_gte_dpi.sv
              ${PROJECT_SOURCE_DIR}/hdl/psx_gte_dpi.c ${PROJECT_SOURCE_DIR}/hdl/psx_gte_dpi.h
        DESTINATION ${CMAKE_INSTALL_DATADIR}/psx_gte/hdl)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/hdl/example/ DESTINATION ${CMAKE_INSTALL_DATADIR}/psx_gte/hdl/example)

foreach(tool IN ITEMS gte-replay gte-evidence gte-vectors gte-suite gte-check gte-capture-exe test_gte)
  if(TARGET ${tool})
    install(TARGETS ${tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  endif()
endforeach()
