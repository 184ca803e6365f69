# The Debian package, made by cpack -G DEB (or the package target) in a build
# configured with -DCMAKE_INSTALL_PREFIX=/usr, so that the library goes to
# Debian's multiarch folder: zorvgen_VERSION_ARCH.deb, VERSION from project().
# The package holds what cmake --install puts under /usr, plus the files a
# Debian package carries in /usr/share/doc/zorvgen.

# The web page's built folder (web/build's dist/), when there is one, goes to
# /usr/share/zorvgen/web.
set(ZORV_WEB_DIST "" CACHE PATH "The built web page (web/build's dist folder) to install, if any")
if(ZORV_WEB_DIST)
  if(NOT EXISTS ${ZORV_WEB_DIST}/index.html)
    message(FATAL_ERROR "ZORV_WEB_DIST=${ZORV_WEB_DIST} holds no built page (index.html): run web/build first")
  endif()
  install(DIRECTORY ${ZORV_WEB_DIST}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/zorvgen/web)
endif()

set(ZORV_DEB_MAINTAINER "The zorvgen developers <zorvgen@example.org>" CACHE STRING
    "The Debian package's maintainer, as Name <address>")

# Debian wants the licence as copyright and a Debian changelog, compressed
# without a time stamp (so that the same sources give the same bytes).
set(ZORV_CHANGELOG ${PROJECT_BINARY_DIR}/changelog)
add_custom_command(OUTPUT ${ZORV_CHANGELOG}.gz
  COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${PROJECT_SOURCE_DIR}/CHANGELOG.md -DOUTPUT=${ZORV_CHANGELOG}
          -DVERSION=${PROJECT_VERSION} -DMAINTAINER=${ZORV_DEB_MAINTAINER} -P ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  COMMAND gzip -9nf ${ZORV_CHANGELOG}
  DEPENDS ${PROJECT_SOURCE_DIR}/CHANGELOG.md ${PROJECT_SOURCE_DIR}/cmake/debian_changelog.cmake
  VERBATIM)
add_custom_target(changelog ALL DEPENDS ${ZORV_CHANGELOG}.gz)
install(FILES ${ZORV_CHANGELOG}.gz ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME copyright)
# Dependencies dpkg-shlibdeps cannot see in the executables (data files they
# open, such as the label font, or programs they run), comma-separated; the
# libraries they link it finds itself.
set(ZORV_DEB_EXTRA_DEPENDS "fonts-dejavu-core" CACHE STRING "Debian packages the package needs beyond its shared libraries")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zorvgen)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The zorvgen developers")
set(CPACK_PACKAGE_CONTACT ${ZORV_DEB_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "generator of random voxel maps from a seed")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "zorvgen builds a random world of 512 x 512 columns of 64 voxels from a 32-bit\n"
    "seed and writes it as a VXL map. The same seed gives the same file on every\n"
    "machine. zorvtool checks, describes, pictures, compares and converts maps,\n"
    "and makes many at once.\n"
    "\n"
    "The package also holds the generator as a static library (C++ and C), with\n"
    "its headers, CMake package and pkg-config file.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS ${ZORV_DEB_EXTRA_DEPENDS})
set(CPACK_STRIP_FILES ON)
# A Debian package installs under /usr, whatever prefix cmake --install would use.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
