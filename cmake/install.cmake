# cmake --install puts the library, its headers, a CMake package, a
# pkg-config file, both executables and their bash completion under the prefix
# (the manual pages: docs/man).
include(CMakePackageConfigHelpers)

install(TARGETS zorv EXPORT zorvTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/include/zorv DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(TARGETS zorvgen zorvtool RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(ZORV_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/zorv)
install(EXPORT zorvTargets NAMESPACE zorv:: DESTINATION ${ZORV_CMAKE_DIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/zorvConfig.cmake.in
  ${PROJECT_BINARY_DIR}/zorvConfig.cmake INSTALL_DESTINATION ${ZORV_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/zorvConfigVersion.cmake COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/zorvConfig.cmake ${PROJECT_BINARY_DIR}/zorvConfigVersion.cmake
  DESTINATION ${ZORV_CMAKE_DIR})

# A static C++ library with OpenMP needs the C++ runtime and OpenMP's when a
# C program links it with plain cc.
string(REPLACE ";" " " ZORV_PC_OPENMP "${OpenMP_CXX_FLAGS}")
# The prefix is found from the file's own place, so an install under any
# --prefix (or a copied tree) names the right folders.
file(RELATIVE_PATH ZORV_PC_TO_PREFIX "/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/")
string(REGEX REPLACE "/$" "" ZORV_PC_TO_PREFIX "${ZORV_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/zorv.pc.in ${PROJECT_BINARY_DIR}/zorv.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/zorv.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)

# bash-completion loads a command's completion from a file of the command's name.
install(FILES ${PROJECT_SOURCE_DIR}/completion/zorvtool.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME zorvtool)
install(FILES ${PROJECT_SOURCE_DIR}/completion/zorvgen.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
  RENAME zorvgen)
