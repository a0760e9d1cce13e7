# Installing the kit into a prefix (cmake --install, make install): the
# library with its soname links, header, pkg-config file and CMake package;
# the programs with their manual pages; the menu entries, icons and
# software-centre metadata of the two viewers; the examples as documentation.
# Each file's component is the part of the kit it belongs to, as the Debian
# packages split it (debian/*.install): library, development or programs.
# Included after every folder is added, so the programs' targets exist here.
include(CMakePackageConfigHelpers)

# Installing takes what was built and never starts a build: the install
# tests run it beside other tests that are running the binaries. (make
# install builds first.)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

set(VISLIB_CMAKE_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/vislib)
set(VISLIB_PROGRAMS)
foreach(program picview clipview blankform)
  if(TARGET ${program})
    list(APPEND VISLIB_PROGRAMS ${program})
  endif()
endforeach()

# ---- The library ---------------------------------------------------------------
install(TARGETS vislib EXPORT vislibTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT library NAMELINK_COMPONENT development)
install(FILES ${PROJECT_SOURCE_DIR}/vislib/include/vislib.h
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/vislib/include/vislib
  DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT development)
install(EXPORT vislibTargets NAMESPACE vislib:: DESTINATION ${VISLIB_CMAKE_PACKAGE_DIR}
  COMPONENT development)

configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vislibConfig.cmake.in
  ${PROJECT_BINARY_DIR}/vislibConfig.cmake INSTALL_DESTINATION ${VISLIB_CMAKE_PACKAGE_DIR})
# The soname changes with the major version, so only a matching major is compatible.
write_basic_package_version_file(${PROJECT_BINARY_DIR}/vislibConfigVersion.cmake
  COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/vislibConfig.cmake ${PROJECT_BINARY_DIR}/vislibConfigVersion.cmake
  DESTINATION ${VISLIB_CMAKE_PACKAGE_DIR} COMPONENT development)

file(RELATIVE_PATH VISLIB_PC_TO_PREFIX
  ${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" VISLIB_PC_TO_PREFIX ${VISLIB_PC_TO_PREFIX})
configure_file(${CMAKE_CURRENT_LIST_DIR}/vislib.pc.in ${PROJECT_BINARY_DIR}/vislib.pc.gen @ONLY)
file(GENERATE OUTPUT ${PROJECT_BINARY_DIR}/vislib.pc INPUT ${PROJECT_BINARY_DIR}/vislib.pc.gen)
install(FILES ${PROJECT_BINARY_DIR}/vislib.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig
  COMPONENT development)

# ---- The programs and their menu entries ------------------------------------------
foreach(program ${VISLIB_PROGRAMS})
  # Relative, so an install into any prefix finds its own libvislib.
  set_target_properties(${program} PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")
  install(TARGETS ${program} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
endforeach()
configure_file(${CMAKE_CURRENT_LIST_DIR}/drop_system_rpath.cmake.in
  ${PROJECT_BINARY_DIR}/drop_system_rpath.cmake @ONLY)
install(SCRIPT ${PROJECT_BINARY_DIR}/drop_system_rpath.cmake COMPONENT programs)
# The programs' own libraries, when one of them is shared.
foreach(library vcl startup)
  if(TARGET ${library})
    get_target_property(type ${library} TYPE)
    if(type STREQUAL SHARED_LIBRARY)
      install(TARGETS ${library} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT programs)
    endif()
  endif()
endforeach()

set(VISLIB_ICON_SIZES 16 22 24 32 48 64 128 256)
foreach(viewer picview clipview)
  if(NOT viewer IN_LIST VISLIB_PROGRAMS)
    continue()
  endif()
  install(FILES ${PROJECT_SOURCE_DIR}/data/${viewer}.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT programs)
  # Software centres list a program by its metadata, in a file named for its
  # component id.
  install(FILES ${PROJECT_SOURCE_DIR}/data/${viewer}.metainfo.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo RENAME invalid.vislib.${viewer}.metainfo.xml
    COMPONENT programs)
  install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${viewer}.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT programs)
  foreach(size ${VISLIB_ICON_SIZES})
    install(FILES ${PROJECT_SOURCE_DIR}/data/icons/${size}x${size}/${viewer}.png
      DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT programs)
  endforeach()
endforeach()

# ---- The examples, as sources that build against the installed kit ---------------
# In the development package's own documentation folder, also outside the package.
install(FILES
  ${PROJECT_SOURCE_DIR}/examples/CMakeLists.txt
  ${PROJECT_SOURCE_DIR}/examples/show_image.cpp
  ${PROJECT_SOURCE_DIR}/examples/save_frame.cpp
  ${PROJECT_SOURCE_DIR}/examples/play_video.cpp
  ${PROJECT_SOURCE_DIR}/examples/threshold_video.c
  DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/libvislib-dev/examples COMPONENT development)

# ---- Their tests ----------------------------------------------------------------------
if(VISLIB_TESTS)
  string(REPLACE ";" "," programs "${VISLIB_PROGRAMS}")
  set(sanitize 0)
  if(VISLIB_SANITIZE)
    set(sanitize 1)
  endif()
  set(install_test_env
    "VISLIB_BUILD=${PROJECT_BINARY_DIR}"
    "VISLIB_SOURCE=${PROJECT_SOURCE_DIR}"
    "VISLIB_CMAKE=${CMAKE_COMMAND}"
    "VISLIB_CXX=${CMAKE_CXX_COMPILER}"
    "VISLIB_CC=${CMAKE_C_COMPILER}"
    "VISLIB_PROGRAMS=${programs}"
    "VISLIB_LIBDIR=${CMAKE_INSTALL_LIBDIR}"
    "VISLIB_SANITIZE=${sanitize}"
    "PYTHONDONTWRITEBYTECODE=1")
  add_test(NAME install COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/install_test.py)
  set_tests_properties(install PROPERTIES TIMEOUT 120 ENVIRONMENT "${install_test_env}")
  add_test(NAME reference_caller
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/reference_caller_test.py)
  set_tests_properties(reference_caller PROPERTIES TIMEOUT 120 ENVIRONMENT "${install_test_env}")
  add_test(NAME example_show_image
           COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/show_image_test.py)
  set_tests_properties(example_show_image PROPERTIES TIMEOUT 60 ENVIRONMENT "${install_test_env}")
  # The Debian packages are built apart from this build (dpkg-buildpackage on a
  # copy of the tree, with four compiler jobs); checked once, from the plain
  # build's suite.
  if(NOT VISLIB_SANITIZE)
    add_test(NAME package COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/tests/install/package_test.py)
    set_tests_properties(package PROPERTIES TIMEOUT 900 PROCESSORS 4 ENVIRONMENT "${install_test_env}")
  endif()
endif()
