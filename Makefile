# Thin wrapper over CMake; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
SECONDS_ ?= 8

.PHONY: all deps build demo test test-asan test-tsan fuzz bench bench-peers install clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_ARGS)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

# The demo needs only the tool and the modules, not the tests or the benchmarks.
demo: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target loom loom_modules
	$(BUILD)/bin/loom render examples/demo.maxpat --seconds $(SECONDS_) -o demo.wav
	@echo "wrote demo.wav"

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan:
	$(MAKE) test BUILD=build-asan CMAKE_ARGS="-DLOOM_SANITIZE=address,undefined"

test-tsan:
	$(MAKE) test BUILD=build-tsan CMAKE_ARGS="-DLOOM_SANITIZE=thread"

# The fuzz targets with clang, libFuzzer and the address and undefined-behaviour sanitizers,
# in a build folder of their own; each runs for FUZZ_SECONDS (see scripts/fuzz.sh).
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DLOOM_FUZZ=ON -DLOOM_SANITIZE=address,undefined \
	  -DLOOM_BUILD_TESTS=OFF -DLOOM_BUILD_BENCHMARKS=OFF
	cmake --build build-fuzz -j $(JOBS)
	bash scripts/fuzz.sh build-fuzz

bench: build
	cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && echo "== $$(basename $$b)" && "$$b" --benchmark_min_time=0.2; done

# The same workloads in Loom, Pd and SuperCollider (each peer only when installed); see
# bench/peers/peers.py for PEERS_ARGS (--seconds, --rounds, --threads, --only).
bench-peers: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target loom loom_modules
	python3 bench/peers/peers.py --loom $(BUILD)/bin/loom $(PEERS_ARGS)

install: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS) --target loom loom_modules
	cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf build build-asan build-tsan build-fuzz
