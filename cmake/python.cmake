# The Python interpreter of the tests and benchmarks. Their fixtures and
# oracles import Pillow, so the interpreter found must have it: on Debian that
# is the system's python3 with python3-pil (scripts/install-deps), which the
# Makefile names; another one is chosen with -DPython3_EXECUTABLE=...
find_package(Python3 REQUIRED COMPONENTS Interpreter)
execute_process(COMMAND ${Python3_EXECUTABLE} -c "import PIL"
                RESULT_VARIABLE vislib_python_has_pillow OUTPUT_QUIET ERROR_QUIET)
if(NOT vislib_python_has_pillow EQUAL 0)
  message(FATAL_ERROR "${Python3_EXECUTABLE} cannot import Pillow (PIL), which the suite's fixtures use: "
                      "install python3-pil, or choose an interpreter with -DPython3_EXECUTABLE=...")
endif()
