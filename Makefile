# Set-up, build and test on a Debian machine. `make test` installs what is
# missing, builds twice (plain, and with AddressSanitizer + UBSan) and runs the
# whole suite in each build.
BUILD       ?= build
ASAN_BUILD  ?= build-asan
PREFIX      ?= /usr/local
JOBS        ?= $(shell nproc)
# Every test runs once: a test that fails once is a failure.
CTEST_FLAGS ?= --output-on-failure
# Warnings fail the build of the suite (check, test); a plain build only shows them.
WERROR      ?= OFF
CTEST_JOBS  ?= $(shell n=$$(nproc); [ $$n -gt 8 ] && n=8; echo $$n)
# The interpreter of the tests and benchmarks: Debian's, where install-deps puts Pillow.
PYTHON      ?= /usr/bin/python3

SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 \
                LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
                UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

.PHONY: deps build build-sanitize test check check-sanitize run install package test-package test-debian13 bench

deps:
	scripts/install-deps

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVISLIB_BENCH=ON -DVISLIB_WERROR=$(WERROR) \
	      -DPython3_EXECUTABLE=$(PYTHON)
	cmake --build $(BUILD) -j$(JOBS)

build-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DVISLIB_SANITIZE=ON -DVISLIB_BENCH=OFF \
	      -DVISLIB_WERROR=$(WERROR) -DPython3_EXECUTABLE=$(PYTHON)
	cmake --build $(ASAN_BUILD) -j$(JOBS)

# The plain build's suite.
check: build
	cd $(BUILD) && ctest $(CTEST_FLAGS) -j$(CTEST_JOBS)

# The same suite under the sanitizers.
check-sanitize: build-sanitize
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest $(CTEST_FLAGS) -j$(CTEST_JOBS)

test: check check-sanitize
check check-sanitize test test-package: WERROR = ON

run: build
	$(BUILD)/picview/picview

# Then the loader's cache learns of the new libvislib.so.1. A staged install
# (DESTDIR) or one without root leaves that to whoever installs it for real.
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)
	if [ -z "$(DESTDIR)" ] && [ "$$(id -u)" -eq 0 ]; then ldconfig; fi

# The Debian packages from the source package in debian/, built as
# `dpkg-buildpackage -us -uc -b` builds them, on a copy of the tree, into
# $(BUILD)/packages.
package: deps
	packaging/build-packages $(BUILD)/packages $(JOBS)

# Those packages installed with apt into a fresh Debian root and used there
# (needs root and the Debian mirror; the root's base is cached, see README).
test-package: package
	VISLIB_BUILD=$(abspath $(BUILD)) VISLIB_DEBS=$(abspath $(BUILD)/packages) PYTHONDONTWRITEBYTECODE=1 \
	  $(PYTHON) tests/install/fresh_root_test.py

# `make test` in a fresh Debian 13 root made with debootstrap, on a clone of
# this checkout (needs root and the Debian mirror; the base root is cached).
test-debian13:
	PYTHONDONTWRITEBYTECODE=1 $(PYTHON) tests/install/debian_root_test.py trixie

bench: build
	PYTHON=$(PYTHON) bench/run $(BUILD)
