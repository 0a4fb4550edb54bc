# The two set-up commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
WERROR ?= OFF
JOBS ?= $(shell nproc)
CMAKE_FLAGS = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORAVEL_WERROR=$(WERROR)

.PHONY: deps configure build run test bench fuzz asan format format-check clean install package

deps:
	@scripts/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Starts the program on its default calendar set; pass DIR=/some/dir for another one.
run: build
	$(BUILD)/src/app/oravel $(DIR)

# Installs into PREFIX (default /usr/local); DESTDIR=/some/dir stages the files there instead.
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix $(PREFIX)

# A Debian package, $(BUILD)/oravel_<version>_<arch>.deb, with its dependencies read off the
# programs.
package: build
	cd $(BUILD) && cpack -G DEB

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 600

bench: deps
	@cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build-bench -j $(JOBS) --target oravel_bench
	@build-bench/bench/oravel_bench $(BENCH_ARGS)
	@for b in build-bench/bench/*_bench; do [ "$$b" = build-bench/bench/oravel_bench ] || QT_QPA_PLATFORM=offscreen $$b || exit 1; done

# Tests under AddressSanitizer and UndefinedBehaviorSanitizer.
asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORAVEL_SANITIZE=ON >/dev/null
	@cmake --build build-asan -j $(JOBS)
	cd build-asan && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) --timeout 900

# Coverage-guided fuzzing with libFuzzer; FUZZ_SECONDS per target.
FUZZ_SECONDS ?= 60
fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Debug -DORAVEL_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target oravel_fuzzers
	@tests/fuzz/run-all.sh build-fuzz/tests/fuzz $(FUZZ_SECONDS)

# The code's layout is .clang-format's; format-check fails on any file that differs from it.
FORMATTED = git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h'
format: deps
	@$(FORMATTED) | xargs clang-format -i

format-check: deps
	@$(FORMATTED) | xargs clang-format --dry-run --Werror

clean:
	rm -rf $(BUILD) build-bench build-asan build-fuzz
