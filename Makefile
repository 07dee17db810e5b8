# make run   installs what is missing, builds, starts the app
# make test  the same set-up, then every test: CTest over all suites, the core
#            again under AddressSanitizer and UBSan, its concurrency tests under
#            ThreadSanitizer, and the fuzzers
# make tidy  clang-tidy over every source of the tree (make test checks only
#            the files the last commit touched)
# make coverage  the core's line coverage by the committed fuzz corpora
# make install   the app under PREFIX (default /usr/local; DESTDIR is honoured)
# make package   a Debian package of the app, build/vermilux-studio_*.deb
BUILD      ?= build
# The core, its tests and the fuzzers under AddressSanitizer and UBSan (clang).
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
COVERAGE_BUILD ?= build-coverage
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
# What make run starts and make install installs: the runner, the core
# library, the app and its assets. make build and make test build the rest.
DELIVERABLES := vermilux vermilux_ffi vermilux_app vx_assets
FUZZ_RUNS  ?= 20000
CMAKE_GEN  := -G Ninja

.PHONY: all deps configure build deliverables run install package test test-unit test-asan test-fuzz coverage bench format tidy clean

all: build

deps:
	@bash scripts/setup-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

deliverables: configure
	@cmake --build $(BUILD) -j $(JOBS) --target $(DELIVERABLES) vx_deb_doc

run: deliverables
	@exec $(BUILD)/vermilux

install: deliverables
	@cmake --install $(BUILD) --prefix $(PREFIX)

package: deliverables
	@cd $(BUILD) && cpack -G DEB

test: build
	@TSAN_BUILD="$(TSAN_BUILD)" bash scripts/run-tests.sh "$(BUILD)" "$(ASAN_BUILD)" "$(JOBS)" "$(FUZZ_RUNS)"

test-unit: build
	@ctest --test-dir $(BUILD) -j $(JOBS) --output-on-failure

# The core's line coverage by the committed fuzz corpora, per file and per folder.
coverage: deps
	@bash scripts/coverage.sh "$(COVERAGE_BUILD)" "$(JOBS)"

bench: build
	@for b in $(BUILD)/bench/*; do [ -x "$$b" ] && "$$b"; done; true

format:
	@git ls-files '*.cpp' '*.h' | xargs clang-format -i

tidy: build
	@bash scripts/tidy.sh "$(BUILD)" "$(JOBS)"

clean:
	@rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(COVERAGE_BUILD)
