# The Debian packages (cpack -G DEB, make package), split as Debian splits a
# library: libvislib1 holds the shared library alone, libvislib-dev what
# building against it needs, vislib the three programs. packaging/debian/
# holds what Debian asks of every package beside its files: the copyright
# file, the changelog (whose top entry gives the package version) and the
# library's ldconfig trigger.
set(VISLIB_DEBIAN_SOURCE ${PROJECT_SOURCE_DIR}/packaging/debian)
set(VISLIB_DEBIAN_BINARY ${PROJECT_BINARY_DIR}/debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${VISLIB_DEBIAN_SOURCE}/changelog)

# "vislib (1.0.0-1) unstable; urgency=medium": upstream version and revision.
file(STRINGS ${VISLIB_DEBIAN_SOURCE}/changelog top_entry LIMIT_COUNT 1)
if(NOT top_entry MATCHES "^vislib \\(([^)]+)-([^)-]+)\\) ")
  message(FATAL_ERROR "packaging/debian/changelog: no version in its first line: ${top_entry}")
endif()
if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
  message(FATAL_ERROR "packaging/debian/changelog's top entry is for ${CMAKE_MATCH_1}, "
                      "the project is ${PROJECT_VERSION}: add an entry for it")
endif()
set(CPACK_DEBIAN_PACKAGE_RELEASE ${CMAKE_MATCH_2})

# Debian's own compression: best, and no name or time stamp in the header.
file(MAKE_DIRECTORY ${VISLIB_DEBIAN_BINARY})
execute_process(COMMAND gzip -9 -n -c ${VISLIB_DEBIAN_SOURCE}/changelog
  OUTPUT_FILE ${VISLIB_DEBIAN_BINARY}/changelog.Debian.gz COMMAND_ERROR_IS_FATAL ANY)

# Each package's copyright and changelog, in its own documentation folder;
# only the packages carry them, not an install into a prefix.
set(VISLIB_PACKAGE_OF_library libvislib1)
set(VISLIB_PACKAGE_OF_development libvislib-dev)
set(VISLIB_PACKAGE_OF_programs vislib)
foreach(component library development programs)
  install(FILES ${VISLIB_DEBIAN_SOURCE}/copyright ${VISLIB_DEBIAN_BINARY}/changelog.Debian.gz
    DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${VISLIB_PACKAGE_OF_${component}}
    COMPONENT ${component} EXCLUDE_FROM_ALL)
endforeach()

set(CPACK_PACKAGE_NAME vislib)
set(CPACK_PACKAGE_CONTACT "vislib maintainers <maintainers@vislib.invalid>")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL library development programs)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)

# Run-time dependencies are read off the binaries by dpkg-shlibdeps. For the
# programs CPack does so itself, finding their libvislib in the build tree and
# leaving its package to the component dependencies below. For the library
# package_depends.cmake does: CPack's own reading would also give the
# library's package maintainer scripts that call ldconfig, the trigger's job.
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
configure_file(${CMAKE_CURRENT_LIST_DIR}/package_depends.cmake.in
  ${VISLIB_DEBIAN_BINARY}/package_depends.cmake.gen @ONLY)
file(GENERATE OUTPUT ${VISLIB_DEBIAN_BINARY}/package_depends.cmake
  INPUT ${VISLIB_DEBIAN_BINARY}/package_depends.cmake.gen)
set(CPACK_PROJECT_CONFIG_FILE ${VISLIB_DEBIAN_BINARY}/package_depends.cmake)

set(CPACK_DEBIAN_LIBRARY_PACKAGE_NAME libvislib1)
set(CPACK_DEBIAN_LIBRARY_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_LIBRARY_DESCRIPTION "image windows, image files and video capture over OpenCV
libvislib offers OpenCV's C interface for image windows, image files, camera
and video-file capture and video writing, over OpenCV 4.6, and adds its own
GIF reader and writer, a size query, a settable JPEG quality, a notice when
the user closes a window and the camera's settings dialogs.

This package holds the shared library.")
# dpkg runs ldconfig once after every package that activates its trigger;
# no maintainer script of ours calls it. The shlibs file tells dpkg-shlibdeps
# of programs built against the library which package brings libvislib.so.1,
# from this version on. (CPack names a control file by its file name.)
configure_file(${VISLIB_DEBIAN_SOURCE}/libvislib1.triggers ${VISLIB_DEBIAN_BINARY}/libvislib1/triggers COPYONLY)
file(WRITE ${VISLIB_DEBIAN_BINARY}/libvislib1/shlibs
  "libvislib ${PROJECT_VERSION_MAJOR} libvislib1 (>= ${PROJECT_VERSION})\n")
set(CPACK_DEBIAN_LIBRARY_PACKAGE_CONTROL_EXTRA
  ${VISLIB_DEBIAN_BINARY}/libvislib1/triggers ${VISLIB_DEBIAN_BINARY}/libvislib1/shlibs)

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libvislib-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS library)
# vislib.h includes OpenCV's core C header; vislib.pc requires opencv4.pc and
# the CMake package finds OpenCV's: all three come with libopencv-dev.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS
  "libopencv-dev (>= ${OpenCV_VERSION_MAJOR}.${OpenCV_VERSION_MINOR})")
set(CPACK_DEBIAN_DEVELOPMENT_DESCRIPTION "image windows, image files and video capture over OpenCV (development files)
libvislib offers OpenCV's C interface for image windows, image files, camera
and video-file capture and video writing, over OpenCV 4.6, and adds its own
GIF reader and writer, a size query, a settable JPEG quality, a notice when
the user closes a window and the camera's settings dialogs.

This package holds the header, the pkg-config file, the CMake package
(find_package(vislib) gives vislib::vislib) and example programs.")

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vislib)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION graphics)
set(CPACK_COMPONENT_PROGRAMS_DEPENDS library)
# Qt's platform plugins are loaded at run time, which no binary names; the
# forms ask for "MS Sans Serif", which Liberation Sans stands in for.
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_DEPENDS "qt6-qpa-plugins, fonts-liberation")
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "picture and video viewers
picview opens an image file and shows it in a window; clipview plays the
first camera or a video file frame by frame; blankform shows an empty main
window. The viewers read every image format of libvislib, GIF included, and
keep each image window's place and size from one run to the next.")

include(CPack)
