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
# The linked libraries' packages come from dpkg-shlibdeps; the plugins, the
# SVG module and the fonts are loaded at run time and named here.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libqt6svg6, qt6-qpa-plugins, fonts-roboto, fonts-dejavu-core, fonts-material-design-icons-iconfont")
include(CPack)
