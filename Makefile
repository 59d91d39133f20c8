# One entry point for people and CI: `make test` sets the machine up, builds
# everything and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
# Tests at twice the cores: much of a test's time is spent waiting (on a
# child process, an X server, a lock's patience), which the others fill.
TEST_JOBS ?= $(shell echo $$(( 2 * $$(nproc) )))
CMAKE_FLAGS ?=
# The compiler cache's settings come with the build folder's launcher
# (cmake/ccache-launcher.in), so every way of building shares the cache.

.PHONY: setup configure build test-build run test sanitize-build test-sanitize bench clean install deb format

setup:
	@scripts/setup

# Every build folder is compiled by Debian's clang 16, which scripts/setup
# installs: the same sources cost it well under half the CPU GCC takes (0.43
# over a sample of units: it reads a precompiled header as it needs it, where
# GCC loads the whole quarter of a gigabyte for each unit of the app's tests),
# and the builds are most of what CI costs on two cores. PELK_CXX=g++
# PELK_CC=gcc builds with GCC. A folder configured with another compiler is
# made anew.
PELK_CXX ?= clang++-16
PELK_CC ?= clang-16
configure: setup
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && \
	  ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$(PELK_CXX)$$" $(BUILD_DIR)/CMakeCache.txt; then \
	  rm -rf $(BUILD_DIR); \
	fi
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) \
	    -DCMAKE_C_COMPILER=$(PELK_CC) -DCMAKE_CXX_COMPILER=$(PELK_CXX); \
	fi

# Everything, the benchmarks too.
build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target all pelk_benchmarks

# Everything a test runs: the default target, which leaves the benchmarks
# out (no test runs them; `make bench` builds them).
test-build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Builds and starts pelk from the build folder.
run: build
	$(BUILD_DIR)/app/pelk

test: test-build
	scripts/run-tests $(BUILD_DIR) $(TEST_JOBS)

# Lays every C++ source out as .clang-format says (CI checks it).
format:
	scripts/check-format --fix

# Installs pelk under PREFIX (a staging folder through DESTDIR): the binary,
# the PDF module, the menu entry, the icons and the PAM service file. The
# build folder is configured for PREFIX first, since pelk started from it
# writes the installed path into its login item.
PREFIX ?= /usr/local
install: configure
	cmake $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelk pelk_pdf_module pelk_icons
	cmake --install $(BUILD_DIR)

# The Debian package, build/pelk_<version>_<arch>.deb; on Debian 12 it
# installs with `sudo apt-get install ./build/pelk_*.deb`.
deb: configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelk pelk_pdf_module pelk_icons
	cd $(BUILD_DIR) && cpack -G DEB

# The whole suite again under AddressSanitizer and UBSan, in a build folder of
# its own; benchmarks and fuzzers are left out. Compiled by clang 16 as the
# plain build is (SANITIZE_CXX=g++ SANITIZE_CC=gcc for GCC).
# The options are applied on every run, so a folder configured otherwise is
# brought in line (one made with another compiler is made anew). Fatal
# signals are left to pelk's own crash capture, which the crash tests check.
# The end-to-end scripts run in the plain suite only: under the sanitizers
# pelk's crash record and relaunch checks do not hold yet. So this folder
# leaves out the programs only the scripts start, but builds pelk itself
# (build-asan/app/pelk), to be run by hand as `make run-asan` runs it.
SANITIZE_CXX ?= clang++-16
SANITIZE_CC ?= clang-16
# What every run under the sanitizers is given: symbolised reports, a stack
# with each undefined behaviour, the leak check's known leaks of libraries.
SANITIZE_ENV = ASAN_SYMBOLIZER_PATH=$${ASAN_SYMBOLIZER_PATH:-/usr/lib/llvm-16/bin/llvm-symbolizer} \
	  UBSAN_OPTIONS=$${UBSAN_OPTIONS:-print_stacktrace=1} \
	  ASAN_OPTIONS=$${ASAN_OPTIONS:-handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0} \
	  LSAN_OPTIONS=$${LSAN_OPTIONS:-suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0}
.PHONY: sanitize-configure asan-pelk run-asan
sanitize-configure sanitize-build test-sanitize asan-pelk run-asan: BUILD_DIR = build-asan
sanitize-configure: setup
	@if [ -f $(BUILD_DIR)/CMakeCache.txt ] && \
	  ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$(SANITIZE_CXX)$$" $(BUILD_DIR)/CMakeCache.txt; then \
	  rm -rf $(BUILD_DIR); \
	fi
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) \
	  -DCMAKE_C_COMPILER=$(SANITIZE_CC) -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) \
	  -DPELK_ASAN=ON -DPELK_BUILD_BENCH=OFF -DPELK_FUZZ=OFF -DPELK_BUILD_E2E=OFF

# The sanitizer build alone, without running its suite: the test programs and
# pelk.
sanitize-build: sanitize-configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# pelk alone under the sanitizers, without the test programs.
asan-pelk: sanitize-configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target pelk

# Starts the instrumented pelk; a fault stops it with the sanitizer's report
# on standard error.
run-asan: asan-pelk
	$(SANITIZE_ENV) $(BUILD_DIR)/app/pelk

test-sanitize: sanitize-build
	$(SANITIZE_ENV) PELK_CTEST_ARGS="$${PELK_CTEST_ARGS:--E ^e2e_}" \
	  scripts/run-tests $(BUILD_DIR) $(TEST_JOBS)

# Every figure is printed beside its anchor, measured in the same run, and
# their ratio. BENCH_PREFIX runs each program under a command (on a shared
# machine: BENCH_PREFIX="taskset -c 0,1"), pelk itself in the start-up's
# runs; BENCH_KEYRING=1 adds the unlock with its key read from a private
# gnome-keyring.
BENCH_PREFIX ?=
BENCH_KEYRING ?=
BENCH_OUT ?= $(BUILD_DIR)/bench/results
bench: build
	@rm -rf $(BENCH_OUT); mkdir -p $(BENCH_OUT)
	@for b in $(BUILD_DIR)/bench/pelk_bench_*; do echo "== $$b"; \
		$(BENCH_PREFIX) $$b --benchmark_out=$(BENCH_OUT)/$${b##*/}.json --benchmark_out_format=json; done
	@echo "== hot key to first paint and the save, under Xvfb"; if command -v xvfb-run >/dev/null; then \
		QT_QPA_PLATFORM=xcb xvfb-run -a $(BENCH_PREFIX) $(BUILD_DIR)/bench/pelk_bench_HUDControllerBench \
			--benchmark_filter='HotKeyToFirstPaint|SaveFromTheEditor' \
			--benchmark_out=$(BENCH_OUT)/under-x.json --benchmark_out_format=json; \
	else echo "xvfb-run is missing"; fi
	@echo "== key to the first rectangle drawn on the real pelk's panel, under Xvfb"; \
		BENCH_PREFIX="$(BENCH_PREFIX)" bench/app/eye.sh $(BUILD_DIR)/app/pelk \
			--benchmark_out=$(BENCH_OUT)/pelk_bench_eye.json --benchmark_out_format=json
	@echo "== start-up over drawers of 1,000, 10,000 and 100,000 cards"; \
		BENCH_PREFIX="$(BENCH_PREFIX)" bench/app/startup.sh $(BUILD_DIR)/app/pelk
	@if [ -n "$(BENCH_KEYRING)" ]; then echo "== unlock with gnome-keyring"; \
		$(BENCH_PREFIX) bench/app/keyring-unlock.sh $(BUILD_DIR)/bench/pelk_bench_SessionBench; fi
	@echo "== each figure beside its anchor and the ratio"; bench/summary.py $(BENCH_OUT)/*.json

# The fuzz targets (tests/fuzz) in a clang build folder of their own, each
# run for FUZZ_SECONDS on its seed corpus (tests/data/fuzz); not part of
# `make test`. Findings and logs go to $(FUZZ_BUILD_DIR)/fuzz/.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 30
FUZZ_PARALLEL ?= 3
.PHONY: fuzz-smoke
fuzz-smoke: setup
	@if [ ! -f $(FUZZ_BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(FUZZ_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) \
	    -DCMAKE_C_COMPILER=$(SANITIZE_CC) -DCMAKE_CXX_COMPILER=$(SANITIZE_CXX) -DPELK_FUZZ=ON -DPELK_ASAN=ON \
	    -DPELK_BUILD_TESTS=OFF -DPELK_BUILD_BENCH=OFF; \
	fi
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS) --target pelk_fuzz
	tests/fuzz/run-corpus.sh $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_PARALLEL)

clean:
	rm -rf $(BUILD_DIR)
