# The product: keyvane.dll or libkeyvane.so, exporting what keyvane.def lists.
add_library(keyvane SHARED keyvane.def)
target_link_libraries(keyvane PRIVATE keyvane_client)
set_target_properties(keyvane PROPERTIES
  LINKER_LANGUAGE CXX
  LINK_LIBRARY_OVERRIDE "WHOLE_ARCHIVE,keyvane_client,keyvane_driver,keyvane_proto")

if(WIN32)
  configure_file(cmake/version.rc.in version.rc)
  target_sources(keyvane PRIVATE ${PROJECT_BINARY_DIR}/version.rc driver/platform/windows_dll.cpp)
  target_link_options(keyvane PRIVATE
    LINKER:--wrap=_imp__GetModuleHandleA@4 LINKER:--wrap=_imp__TlsAlloc@0)
  set_target_properties(keyvane PROPERTIES PREFIX "")
else()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS keyvane.def)
  file(STRINGS keyvane.def exports REGEX "^  [A-Za-z]")
  set(version_script ${PROJECT_BINARY_DIR}/keyvane.map)
  file(CONFIGURE OUTPUT ${version_script} CONTENT "{ global: ${exports}; local: *; };\n")
  set_target_properties(keyvane PROPERTIES LINK_DEPENDS ${version_script})
  # The shared protobuf outlives a dlclose and keeps pointers to our schema, so the library stays
  # mapped until the process ends.
  target_link_options(keyvane PRIVATE
    LINKER:--version-script=${version_script} LINKER:-z,nodelete LINKER:-Bsymbolic-functions)
endif()
