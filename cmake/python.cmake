# The Python package zorv: the library's bindings (pybind11) and a thin Python
# layer, built for Debian's /usr/bin/python3 (another python3 first on PATH
# lacks Debian's numpy and pytest). On by default where pybind11 and the Python
# headers are found, except in sanitizer builds, whose instrumented extension
# an ordinary interpreter cannot load.
if(EXISTS /usr/bin/python3 AND NOT DEFINED Python3_EXECUTABLE)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "The Python the zorv package is built for")
endif()
find_package(Python3 COMPONENTS Interpreter Development.Module QUIET)
if(Python3_FOUND)
  find_package(pybind11 CONFIG QUIET)
endif()

set(zorv_python_default OFF)
if(Python3_FOUND AND pybind11_FOUND AND NOT CMAKE_CXX_FLAGS MATCHES "-fsanitize"
   AND NOT CMAKE_EXE_LINKER_FLAGS MATCHES "-fsanitize" AND NOT ZORV_FUZZ)
  set(zorv_python_default ON)
endif()
option(ZORV_PYTHON "Build the Python package zorv (needs pybind11-dev and python3-dev)" ${zorv_python_default})
if(NOT ZORV_PYTHON)
  return()
endif()
if(NOT Python3_FOUND OR NOT pybind11_FOUND)
  message(FATAL_ERROR "ZORV_PYTHON needs pybind11 and the headers of ${Python3_EXECUTABLE}: run scripts/setup")
endif()

# A module is a shared object, so its code must be position-independent. The
# library, executables and installed static library stay as they are: the
# module links a copy of the library's sources built for it alone, with the
# strict decoder, the survey and the servers' metadata file.
find_package(OpenMP REQUIRED COMPONENTS CXX)
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
get_property(zorv_library_sources GLOBAL PROPERTY ZORV_LIBRARY_SOURCES)
set(zorv_source ${PROJECT_SOURCE_DIR}/src)
add_library(zorv_python_library STATIC ${zorv_library_sources}
  ${zorv_source}/vxl/vxl_decode.cpp ${zorv_source}/vxl/vxl_encode.cpp
  ${zorv_source}/survey/survey.cpp ${zorv_source}/survey/survey_format.cpp
  ${zorv_source}/export/server_txt.cpp ${zorv_source}/text/utf8.cpp)
# Hidden symbols: code built for a shared object may otherwise be interposed,
# so the compiler would keep every call between the library's own functions
# out of line (twice the time of a map). The module exports only its entry.
set_target_properties(zorv_python_library PROPERTIES POSITION_INDEPENDENT_CODE ON
  CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
target_include_directories(zorv_python_library PUBLIC ${PROJECT_SOURCE_DIR}/include ${zorv_source})
target_link_libraries(zorv_python_library PUBLIC OpenMP::OpenMP_CXX OpenSSL::Crypto)

# The package folder in the build tree is importable as it stands (the tests
# put it on PYTHONPATH); cmake --install copies it.
set(ZORV_PYTHON_PACKAGE_DIR ${PROJECT_BINARY_DIR}/python/zorv)
# No link-time optimisation (pybind11's extras): the library's objects keep
# the flags every other build uses.
pybind11_add_module(zorv_python MODULE NO_EXTRAS
  ${zorv_source}/python/module.cpp ${zorv_source}/python/map_arrays.cpp ${zorv_source}/python/map_from_vxl.cpp)
target_link_libraries(zorv_python PRIVATE zorv_python_library)
set_target_properties(zorv_python PROPERTIES OUTPUT_NAME _zorv LIBRARY_OUTPUT_DIRECTORY ${ZORV_PYTHON_PACKAGE_DIR})
foreach(file __init__.py __init__.pyi py.typed)
  configure_file(${zorv_source}/python/zorv/${file} ${ZORV_PYTHON_PACKAGE_DIR}/${file} COPYONLY)
endforeach()

# Relative to the install prefix: /usr/local (the default) and /usr both put it
# where Debian's python3 looks (site.getsitepackages()).
set(ZORV_PYTHON_INSTALL_DIR "lib/python3.${Python3_VERSION_MINOR}/dist-packages" CACHE PATH
  "Where cmake --install puts the Python package zorv (relative to the prefix, or absolute)")
install(TARGETS zorv_python LIBRARY DESTINATION ${ZORV_PYTHON_INSTALL_DIR}/zorv)
install(FILES ${ZORV_PYTHON_PACKAGE_DIR}/__init__.py ${ZORV_PYTHON_PACKAGE_DIR}/__init__.pyi
  ${ZORV_PYTHON_PACKAGE_DIR}/py.typed DESTINATION ${ZORV_PYTHON_INSTALL_DIR}/zorv)
