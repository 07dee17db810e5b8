set(VX_INSTALL_DIR "lib/vermilux")
set(VX_LINUX_DIR "${CMAKE_SOURCE_DIR}/runner/platform/linux")

install(TARGETS vermilux RUNTIME DESTINATION "${VX_INSTALL_DIR}")
install(TARGETS vermilux_ffi LIBRARY DESTINATION "${VX_INSTALL_DIR}")
install(TARGETS vermilux_app LIBRARY DESTINATION "${VX_INSTALL_DIR}/data")
install(DIRECTORY "${CMAKE_SOURCE_DIR}/assets/" DESTINATION "${VX_INSTALL_DIR}/data/assets")
install(CODE "
  file(MAKE_DIRECTORY \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin\")
  file(CREATE_LINK \"../${VX_INSTALL_DIR}/vermilux\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/bin/vermilux\" SYMBOLIC)
")

install(FILES "${VX_LINUX_DIR}/vermilux-studio.desktop" DESTINATION share/applications)
install(FILES "${VX_LINUX_DIR}/studio.vermilux.VermiluxStudio.metainfo.xml" DESTINATION share/metainfo)
foreach(size 48 128 256)
  install(FILES "${VX_LINUX_DIR}/icons/vermilux-studio-${size}.png"
          DESTINATION "share/icons/hicolor/${size}x${size}/apps" RENAME vermilux-studio.png)
endforeach()
install(FILES "${VX_LINUX_DIR}/icons/vermilux-studio.svg" DESTINATION share/icons/hicolor/scalable/apps)

# make package: a .deb of the installed tree under /usr, stripped, that names
# Debian's packages of what the app links and draws with.
set(VX_DEB_DOC "${CMAKE_BINARY_DIR}/deb-doc")
file(MAKE_DIRECTORY "${VX_DEB_DOC}")
configure_file("${VX_LINUX_DIR}/copyright" "${VX_DEB_DOC}/copyright" COPYONLY)
add_custom_command(OUTPUT "${VX_DEB_DOC}/changelog.gz"
  COMMAND gzip -9nc "${VX_LINUX_DIR}/changelog" > "${VX_DEB_DOC}/changelog.gz"
  DEPENDS "${VX_LINUX_DIR}/changelog" VERBATIM)
add_custom_target(vx_deb_doc ALL DEPENDS "${VX_DEB_DOC}/changelog.gz")
install(FILES "${VX_DEB_DOC}/copyright" "${VX_DEB_DOC}/changelog.gz" DESTINATION share/doc/vermilux-studio)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vermilux-studio)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "Vermilux")
set(CPACK_PACKAGE_CONTACT "Vermilux Studio developers <developers@vermilux.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "design a software project and hand it to AI coding agents")
# The summary is the synopsis line; this is the long description under it,
# each line indented by CPack.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "One person designs a software project: typed blueprint graphs, component specs\nwith pseudocode that can be simulated, wireframe mockups and one structured\ndesign document, and turns the design into prompts and packages from which\nAI coding agents build it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The linked libraries' packages come from dpkg-shlibdeps. What the app opens
# at run time is named here: libzip, opened with dlopen on first use
# (app/libzip.cmake); libssl, which Qt's TLS plugin opens for every HTTPS
# request; the SVG module and its image plugin (the icons); and the font of
# every family the app draws with: Roboto, DejaVu Sans Mono for monospace and
# DejaVu Sans as the fallback, Material Icons for the icon glyphs and Noto
# Color Emoji for the emoji in the studio's cards and avatars; libXcursor,
# which Qt's X11 plugin opens for the desktop's pointer shapes. The platform,
# input and other image plugins come with libqt6gui6, the TLS plugins with
# libqt6network6, both linked. Qt's own Spanish texts (standard buttons,
# context menus) are loaded when installed, so they are recommended.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(vx_runtime_depends
    libssl3 libqt6svg6 libxcursor1 fonts-roboto fonts-dejavu-core fonts-material-design-icons-iconfont
    fonts-noto-color-emoji)
if(VX_LIBZIP_SONAME)
  # As dpkg-shlibdeps would name it: the shlibs entry of the package that
  # holds the very library the build found.
  find_library(vx_libzip_loaded NAMES "${VX_LIBZIP_SONAME}" HINTS ${VX_LIBZIP_LIBRARY_DIRS} NO_CACHE)
  set(vx_libzip_depends "")
  if(vx_libzip_loaded)
    file(REAL_PATH "${vx_libzip_loaded}" vx_libzip_real)
    execute_process(COMMAND dpkg-query -S "${vx_libzip_real}"
                    OUTPUT_VARIABLE vx_libzip_owner ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(vx_libzip_owner MATCHES "^([^:, ]+(:[^:, ]+)?): ")
      set(vx_libzip_package "${CMAKE_MATCH_1}")
      string(REGEX REPLACE ":.*" "" vx_libzip_depends "${vx_libzip_package}")
      execute_process(COMMAND dpkg-query --control-path "${vx_libzip_package}" shlibs
                      OUTPUT_VARIABLE vx_libzip_shlibs ERROR_QUIET OUTPUT_STRIP_TRAILING_WHITESPACE)
      string(REGEX MATCH "^(lib[^.]+)\\.so\\.(.+)$" vx_soname_parts "${VX_LIBZIP_SONAME}")
      if(vx_libzip_shlibs AND EXISTS "${vx_libzip_shlibs}" AND vx_soname_parts)
        file(STRINGS "${vx_libzip_shlibs}" vx_libzip_entry REGEX "^${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ")
        if(vx_libzip_entry MATCHES "^[^ ]+ [^ ]+ (.+)$")
          set(vx_libzip_depends "${CMAKE_MATCH_1}")
        endif()
      endif()
    endif()
  endif()
  if(NOT vx_libzip_depends)
    message(WARNING "no Debian package holds ${VX_LIBZIP_SONAME}: make package will not name it")
  else()
    list(PREPEND vx_runtime_depends "${vx_libzip_depends}")
  endif()
endif()
list(JOIN vx_runtime_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)
