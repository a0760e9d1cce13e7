// Nothing: the object that names the lazily loaded libraries as its needed
// libraries, so that the package tools read their packages off it as they
// read the others off the shared library (see vislib/CMakeLists.txt).
