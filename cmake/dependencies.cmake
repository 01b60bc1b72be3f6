find_package(Protobuf 3.20 REQUIRED)

find_path(NSPR_INCLUDE_DIR nspr.h PATH_SUFFIXES nspr REQUIRED)
find_library(NSPR_LIBRARY NAMES nspr4 nspr4_s REQUIRED)
add_library(nspr INTERFACE IMPORTED)
target_include_directories(nspr INTERFACE ${NSPR_INCLUDE_DIR})
target_link_libraries(nspr INTERFACE ${NSPR_LIBRARY})
if(WIN32)
  # Without _NSPR_BUILD_ the headers expect a DLL. With it the static library links, and
  # keyvane.dll exports the NSPR functions that it holds.
  target_compile_definitions(nspr INTERFACE _NSPR_BUILD_)
  target_link_libraries(nspr INTERFACE ws2_32 winmm advapi32)
endif()
