# The suite's data sets live in tests/data/ of this repository. Tests find
# them through VISLIB_TESTDATA, set from VISLIB_TESTDATA_DIR; configuring
# stops here when a set is missing, so no test can pass for want of input.
set(VISLIB_TESTDATA_DIR ${PROJECT_SOURCE_DIR}/tests/data)
foreach(set gif-suite gif-real)
  file(GLOB files ${VISLIB_TESTDATA_DIR}/${set}/*.gif)
  if(NOT files)
    message(FATAL_ERROR "Test data missing: ${VISLIB_TESTDATA_DIR}/${set}/ holds no GIF files. "
                        "It is part of the repository; restore it (git checkout -- tests/data) "
                        "or configure with -DVISLIB_TESTS=OFF.")
  endif()
endforeach()
