# make run   installs what is missing, builds, starts the app
# make test  the same set-up, then every test: CTest over all suites, the core
#            again under AddressSanitizer and UBSan, and the request fuzzer
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_RUNS  ?= 20000
CMAKE_GEN  := -G Ninja

.PHONY: all deps configure build run test test-unit test-asan test-fuzz bench format clean

all: build

deps:
	@bash scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@exec $(BUILD)/vermilux

test: build
	@bash scripts/run-tests.sh "$(BUILD)" "$(ASAN_BUILD)" "$(FUZZ_BUILD)" "$(JOBS)" "$(FUZZ_RUNS)"

test-unit: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done; true

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
