# libzip for the package archives, through pkg-config: Debian's CMake file for
# it names tools not installed.
#
# vx_use_libzip(TARGET): TARGET gets libzip's headers and, where the library
# has a soname, loads it on first use by that name instead of linking it, so
# that starting the app does not map libzip and the crypto and compression
# libraries it needs (services/vpp_package/zip_io.cpp).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VX_LIBZIP REQUIRED IMPORTED_TARGET libzip)

if(NOT DEFINED VX_LIBZIP_SONAME AND NOT WIN32 AND NOT APPLE)
  # The soname of the very library pkg-config found, as its dynamic section says.
  find_library(VX_LIBZIP_FILE NAMES zip HINTS ${VX_LIBZIP_LIBRARY_DIRS} NO_CACHE)
  set(soname "")
  if(VX_LIBZIP_FILE AND CMAKE_OBJDUMP)
    execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${VX_LIBZIP_FILE}" OUTPUT_VARIABLE dump ERROR_QUIET)
    if(dump MATCHES "SONAME +([^\n ]+)")
      set(soname "${CMAKE_MATCH_1}")
    endif()
  endif()
  set(VX_LIBZIP_SONAME "${soname}" CACHE STRING "libzip's soname, loaded on first use (empty: link it)")
  message(STATUS "libzip loaded on first use as: ${VX_LIBZIP_SONAME}")
endif()

function(vx_use_libzip target)
  if(VX_LIBZIP_SONAME)
    target_include_directories(${target} PRIVATE ${VX_LIBZIP_INCLUDE_DIRS})
    target_compile_definitions(${target} PRIVATE "VX_LIBZIP_SONAME=\"${VX_LIBZIP_SONAME}\"")
    target_link_libraries(${target} PRIVATE ${CMAKE_DL_LIBS})
  else()
    target_link_libraries(${target} PRIVATE PkgConfig::VX_LIBZIP)
  endif()
endfunction()
