# One entry point for people and CI: `make test` sets the machine up, builds
# everything and runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: setup configure build test bench clean

setup:
	@scripts/setup

configure: setup
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then \
	  cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS); \
	fi

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

test: build
	scripts/run-tests $(BUILD_DIR) $(JOBS)

bench: build
	@for b in $(BUILD_DIR)/bench/pelk_bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf $(BUILD_DIR)
