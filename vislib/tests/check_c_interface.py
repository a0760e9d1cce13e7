#!/usr/bin/python3
"""The C view of OpenCV's core and image processing (vislib/opencv_*.h) held
against the installed OpenCV, as a C program and a C++ program see them.

- vislib.h compiles as C with each C compiler and standard, warning-free
  under -pedantic -Wall -Wextra.
- Signatures: the kit's function declarations compile after OpenCV's own C
  headers in one C++ translation unit, where any declaration that differs
  from OpenCV's is an error.
- Layout: every structure and union of the C view has the size, alignment,
  field offsets and field sizes, in a C program, that OpenCV's type of that
  name has in a C++ program including vislib.h.
- Values: every object-like macro and enumerator of the C view has OpenCV's
  value (numbers and strings compared as values, other expansions as text),
  and a table of function-like macros and inline functions give OpenCV's
  results.
- Exports: every C-linkage function the installed libopencv_core and
  libopencv_imgproc export is declared, and nothing else is.

Usage: check_c_interface.py <include dir> <cc> <c++> <libopencv_core> <libopencv_imgproc>
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest
from pathlib import Path

INCLUDE, CC, CXX, CORE, IMGPROC = sys.argv[1:6]
del sys.argv[1:6]
OPENCV_INCLUDE = subprocess.run(["pkg-config", "--cflags-only-I", "opencv4"], check=True,
                                capture_output=True, text=True).stdout.split()
VIEW = Path(INCLUDE) / "vislib"
STRICT = ["-pedantic", "-Wall", "-Wextra", "-Werror"]
# Spelt differently on purpose in C and C++: an initializer, a linkage.
LANGUAGE_SPECIFIC = {"CV_STRUCT_INITIALIZER", "CV_EXTERN_C", "CV_IMPL"}

WORK = Path(tempfile.mkdtemp(prefix="c_interface."))


def compile_command(compiler, language, *args):
    # OpenCV's C++ headers are not warning-free under -pedantic with every
    # compiler: in C++ they are system headers, as in the library's own build.
    opencv = OPENCV_INCLUDE if language == "c" else [f.replace("-I", "-isystem", 1) for f in OPENCV_INCLUDE]
    return [compiler, "-x", language, f"-I{INCLUDE}", *opencv, *args]


def run(command, **kwargs):
    return subprocess.run(command, capture_output=True, text=True, **kwargs)


def write(name, text):
    path = WORK / name
    path.write_text(text)
    return path


def build_and_run(compiler, language, std, source):
    binary = WORK / (source.stem + ".bin")
    built = run(compile_command(compiler, language, f"-std={std}", "-w", source, "-o", binary))
    if built.returncode != 0:
        raise AssertionError(f"{source.name} does not build:\n{built.stderr}")
    return run([binary], check=True).stdout.splitlines()


def view_text():
    """The C view preprocessed as C, only the lines from its own files."""
    source = write("view.c", '#include "vislib/opencv_c.h"\n')
    out = run(compile_command(CC, "c", "-std=c99", "-E", source), check=True).stdout
    kept, ours = [], False
    for line in out.splitlines():
        marker = re.match(r'# \d+ "([^"]+)"', line)
        if marker:
            ours = Path(marker.group(1)).resolve().parent == VIEW.resolve()
        elif ours:
            kept.append(line)
    return "\n".join(kept)


def split_top_level(text, separator):
    parts, depth, start = [], 0, 0
    for i, ch in enumerate(text):
        if ch in "({[":
            depth += 1
        elif ch in ")}]":
            depth -= 1
        elif ch == separator and depth == 0:
            parts.append(text[start:i])
            start = i + 1
    parts.append(text[start:])
    return [p.strip() for p in parts if p.strip()]


def closing_brace(text, open_at):
    depth = 0
    for i in range(open_at, len(text)):
        depth += {"{": 1, "}": -1}.get(text[i], 0)
        if depth == 0:
            return i
    raise ValueError("unbalanced braces")


def member_names(declaration):
    """The names a member declaration declares: 'int a, b[2]' gives a, b."""
    if re.match(r"(union|struct)\s*(\w+\s*)?\{", declaration):
        declaration = declaration[closing_brace(declaration, declaration.index("{")) + 1:]
    names = []
    for declarator in split_top_level(declaration, ","):
        declarator = re.sub(r"\[.*?\]", "", declarator)
        names.append(re.findall(r"\w+", declarator)[-1])
    return names


def view_records(text):
    """{type name: [field names]} of every structure and union the view defines."""
    records = {}
    for match in re.finditer(r"\b(typedef\s+)?(struct|union)\s+(\w+)?\s*\{", text):
        if text[:match.start()].count("{") != text[:match.start()].count("}"):
            continue  # a member's own struct or union
        end = closing_brace(text, match.end() - 1)
        body = text[match.end():end]
        fields = [name for member in split_top_level(body, ";") for name in member_names(member)]
        typedef = re.match(r"\s*(\w+)\s*;", text[end + 1:]) if match.group(1) else None
        name = typedef.group(1) if typedef else f"{match.group(2)} {match.group(3)}"
        records[name] = fields
    return records


def view_enumerators(text):
    names = []
    for match in re.finditer(r"\benum\s*\w*\s*\{", text):
        body = text[match.end():closing_brace(text, match.end() - 1)]
        names += [re.match(r"\w+", item).group(0) for item in split_top_level(body, ",")]
    return names


def defined_macros(compiler, language, std, text):
    source = write(f"macros-{language}.{'c' if language == 'c' else 'cpp'}", text)
    out = run(compile_command(compiler, language, f"-std={std}", "-dM", "-E", source), check=True).stdout
    return {m.group(1) for m in re.finditer(r"^#define (\w+)(?![\w(])", out, re.M)}


def expansions(compiler, language, std, prelude, names):
    """{name: its expansion, whitespace removed} after the prelude."""
    lines = "".join(f'"{name}" {name}\n' for name in names)
    source = write(f"expand-{language}.txt", prelude + lines)
    out = run(compile_command(compiler, language, f"-std={std}", "-E", "-P", source), check=True).stdout
    return {m.group(1): re.sub(r"\s+", "", m.group(2)) for m in re.finditer(r'^"(\w+)"(.*)$', out, re.M)}


C_WORDS = {"sizeof", "int", "unsigned", "long", "short", "char", "signed", "float", "double"}


def is_value(expansion, records):
    """A string, or arithmetic on numbers (also sizeof of a type): no names."""
    if re.fullmatch(r'("[^"]*")+', expansion):
        return True
    names = set(re.findall(r"\b[A-Za-z_]\w*", expansion))
    return bool(re.fullmatch(r"[\w.()+\-*/|&^~<>!?:]+", expansion)) and names <= C_WORDS | records


C_PRELUDE = '#include <vislib.h>\n#include <stddef.h>\n#include <stdio.h>\n'
CXX_PRELUDE = ('#include <vislib.h>\n#include <opencv2/imgproc/imgproc_c.h>\n'
               '#include <cstddef>\n#include <cstdio>\n')


def view_macros():
    """The object-like macros the C view's own files define."""
    system = ("#include <assert.h>\n#include <float.h>\n#include <math.h>\n#include <stdlib.h>\n"
              "#include <string.h>\n#include <emmintrin.h>\n#include <opencv2/core/hal/interface.h>\n"
              "#include <opencv2/core/version.hpp>\n")
    ours = defined_macros(CC, "c", "c99", system + '#include "vislib/opencv_c.h"\n')
    ours -= defined_macros(CC, "c", "c99", system) | LANGUAGE_SPECIFIC
    return sorted(name for name in ours if not name.startswith("VISLIB_"))  # include guards


class CompilesAsC(unittest.TestCase):
    def test_vislib_h_compiles_warning_free_as_each_c_standard(self):
        source = write("strict.c", "#include <vislib.h>\nint main(void) { return 0; }\n")
        compilers = [CC] + [c for c in ("gcc", "clang") if shutil.which(c) and c != Path(CC).name]
        for compiler in compilers:
            for std in ("c99", "c11", "c17"):
                with self.subTest(compiler=compiler, std=std):
                    result = run(compile_command(compiler, "c", f"-std={std}", *STRICT, "-fsyntax-only", source))
                    self.assertEqual(result.returncode, 0, result.stderr)


class Signatures(unittest.TestCase):
    def test_each_declaration_is_opencvs_own(self):
        source = write("signatures.cpp", "#include <opencv2/core/core_c.h>\n"
                                         "#include <opencv2/imgproc/imgproc_c.h>\n"
                                         '#include "vislib/opencv_functions.h"\n')
        result = run(compile_command(CXX, "c++", "-std=c++17", *STRICT, "-fsyntax-only", source))
        self.assertEqual(result.returncode, 0, result.stderr)


class Layout(unittest.TestCase):
    def test_each_record_has_opencvs_size_alignment_and_fields(self):
        records = view_records(view_text())
        self.assertIn("IplImage", records)
        lines = []
        for name, fields in records.items():
            lines.append(f'printf("{name} size %u align %u\\n", (unsigned)sizeof({name}), '
                         f'(unsigned)ALIGN({name}));')
            lines += [f'printf("{name}.{field} at %u size %u\\n", (unsigned)offsetof({name}, {field}), '
                      f'(unsigned)sizeof((({name}*)0)->{field}));' for field in fields]
        body = "int main(void) {\n" + "\n".join(lines) + "\nreturn 0;\n}\n"
        c = build_and_run(CC, "c", "c11", write("layout.c", C_PRELUDE + "#define ALIGN _Alignof\n" + body))
        cxx = build_and_run(CXX, "c++", "c++17", write("layout.cpp", CXX_PRELUDE + "#define ALIGN alignof\n" + body))
        for have, want in zip(c, cxx):
            with self.subTest(record=have.split()[0]):
                self.assertEqual(have, want, "C view, then OpenCV")
        self.assertEqual(len(c), len(cxx))


class Values(unittest.TestCase):
    def test_each_macro_and_enumerator_has_opencvs_value(self):
        text = view_text()
        records = set(view_records(text))
        macros = view_macros()
        ours = expansions(CC, "c", "c99", C_PRELUDE, macros)
        theirs = expansions(CXX, "c++", "c++17", CXX_PRELUDE, macros)
        numeric, textual = [], []
        for name in macros:
            with self.subTest(macro=name):
                self.assertNotEqual(theirs[name], name, "OpenCV's C headers do not define it")
            if is_value(ours[name], records):
                numeric.append(name)
            else:
                textual.append(name)
        for name in textual:
            with self.subTest(macro=name):
                self.assertEqual(ours[name], theirs[name], "expansion: C view, then OpenCV")
        values = numeric + view_enumerators(text)

        def show(name):
            if re.fullmatch(r'("[^"]*")+', ours.get(name, "")):
                return f'printf("{name} %s\\n", {name});'
            return f'printf("{name} %lld %.17g\\n", (long long)({name}), (double)({name}));'
        body = "int main(void) {\n" + "\n".join(show(n) for n in values) + "\nreturn 0;\n}\n"
        c = build_and_run(CC, "c", "c11", write("values.c", C_PRELUDE + body))
        cxx = build_and_run(CXX, "c++", "c++17", write("values.cpp", CXX_PRELUDE + body))
        for have, want in zip(c, cxx):
            with self.subTest(value=have.split()[0]):
                self.assertEqual(have, want, "C view, then OpenCV")
        self.assertEqual(len(c), len(cxx))


# Function-like macros and inline functions, each evaluated by a C program
# through the C view and by a C++ program through OpenCV's headers.
INLINE_SETUP = """
    double data[2] = {0.25, -4.5};
    CvMat m = cvMat(1, 2, CV_64FC1, data);
    CvRNG rng = cvRNG(12345);
    unsigned char pixels[2 * 8] = {0};
    IplImage image = cvIplImage();
    CvTermCriteria criteria = cvTermCriteria(CV_TERMCRIT_EPS, 10, 0.1);
    image.imageData = (char*)pixels;
    image.widthStep = 8;
    pixels[8 + 3] = 77;
"""
INLINE_EXPRESSIONS = [
    "CV_MAKETYPE(CV_16S, 3)", "CV_MAT_CN(CV_32FC4)", "CV_MAT_DEPTH(CV_64FC2)", "CV_ELEM_SIZE(CV_32FC3)",
    "CV_ELEM_SIZE1(CV_16UC2)", "IPL2CV_DEPTH(IPL_DEPTH_16S)", "IPL2CV_DEPTH(IPL_DEPTH_32F)",
    "cvIplDepth(CV_16SC1)", "cvIplDepth(CV_64FC3)", "CV_IMAGE_ELEM(&image, unsigned char, 1, 3)",
    "cvRound(2.5)", "cvRound(3.5)", "cvRound(-1.5)", "cvRound(-2.7)", "cvFloor(-0.5)", "cvFloor(2.0)",
    "cvCeil(0.2)", "cvCeil(-1.2)", "cvIsNaN(0.0 / 0.0)", "cvIsNaN(1.0)", "cvIsInf(1.0 / 0.0)",
    "cvIsInf(-1.0 / 0.0)", "cvIsInf(1e308)", "cvRandInt(&rng)", "cvRandInt(&rng)", "cvRandReal(&rng)",
    "cvmGet(&m, 0, 1)", "CV_MAT_ELEM(m, double, 0, 0)", "m.step", "m.type", "criteria.epsilon",
    "criteria.type", "image.nSize", "cvScalarAll(2).val[3]", "cvRealScalar(4).val[0]",
    "cvRealScalar(4).val[1]", "cvScalar(1, 2, 3, 4).val[2]", "CV_RGB(10, 20, 30).val[0]",
    "CV_RGB(10, 20, 30).val[2]", "cvPointFrom32f(cvPoint2D32f(1.5, 2.5)).x",
    "cvPointFrom32f(cvPoint2D32f(1.5, 2.5)).y", "cvPointTo32f(cvPoint(3, 4)).y", "cvSize(5, 6).height",
    "cvSize2D32f(0.1, 7).width", "cvRect(1, 2, 3, 4).width", "cvROIToRect(cvRectToROI(cvRect(1, 2, 3, 4), 2)).y",
    "cvRectToROI(cvRect(1, 2, 3, 4), 2).coi", "cvSlice(1, 9).end_index", "CV_WHOLE_SEQ.end_index",
    "cvPoint3D32f(1, 2, 3.3).z", "cvPoint2D64f(0.1, 0.2).y", "cvPoint3D64f(1, 2, 0.3).z",
    "CV_IS_MAT(&m)", "CV_IS_MAT_HDR(&m)", "CV_IS_IMAGE_HDR(&image)", "CV_IS_MATND(&m)",
    "CV_IMIN(3, -2)", "CV_IMAX(3, -2)", "CV_CMP(2, 5)", "CV_SIGN(-7)",
]


class Inline(unittest.TestCase):
    def test_each_inline_function_and_macro_gives_opencvs_result(self):
        shows = "\n".join(f'    printf("%s = %.17g\\n", "{e}", (double)({e}));' for e in INLINE_EXPRESSIONS)
        body = "int main(void) {" + INLINE_SETUP + shows + "\n    return 0;\n}\n"
        c = build_and_run(CC, "c", "c99", write("inline.c", C_PRELUDE + body))
        cxx = build_and_run(CXX, "c++", "c++17", write("inline.cpp", CXX_PRELUDE + body))
        self.assertEqual(len(c), len(INLINE_EXPRESSIONS))
        for have, want in zip(c, cxx):
            with self.subTest(expression=have.split(" = ")[0]):
                self.assertEqual(have, want, "C view, then OpenCV")


def c_exports(library):
    out = run(["nm", "-D", "--defined-only", library], check=True).stdout
    return {parts[2].split("@")[0] for parts in (line.split() for line in out.splitlines())
            if len(parts) == 3 and parts[1] in "TW" and not parts[2].startswith("_Z")}


class Exports(unittest.TestCase):
    def test_every_c_function_of_the_two_libraries_is_declared_and_nothing_else(self):
        exported = c_exports(CORE) | c_exports(IMGPROC)
        self.assertTrue(exported)
        names = sorted(exported)
        table = ",\n".join(f"    (AnyFunction){name}" for name in names)
        source = write("exports.c", "#include <vislib.h>\ntypedef void (*AnyFunction)(void);\n"
                                    f"AnyFunction const everything[] = {{\n{table}\n}};\n")
        result = run(compile_command(CC, "c", "-std=c99", "-fsyntax-only", source))
        undeclared = sorted(set(re.findall(r"‘(\w+)’ undeclared|'(\w+)' undeclared", result.stderr)))
        self.assertEqual([a or b for a, b in undeclared], [], "exported, not declared")
        self.assertEqual(result.returncode, 0, result.stderr)
        declared = set(re.findall(r"\b(cv\w+)\(", (VIEW / "opencv_functions.h").read_text()))
        self.assertEqual(sorted(declared - exported), [], "declared, not exported")


if __name__ == "__main__":
    try:
        unittest.main(verbosity=2)
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
