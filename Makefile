BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test test-sanitize fuzz-smoke bench fuzz clean history

setup:
	@./scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/almanac $(ARGS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory test-sanitize fuzz-smoke

# The unit and screen tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DALMANAC_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target almanac_tests
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -LE e2e

# Every reader of outside input under libFuzzer: a few seconds each in `make test`, longer here.
FUZZ_SECONDS ?= 120
fuzz-smoke: setup
	@./scripts/fuzz.sh 5

fuzz: setup
	@./scripts/fuzz.sh $(FUZZ_SECONDS)

bench: build
	@./scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# The month history files for "this day in history", imported from the system's calendar files
# (the package calendar, which setup installs when it is missing).
history: build
	@test -n "$(DIR)" || { echo "usage: make history DIR=directory [FORCE=1]" >&2; exit 2; }
	@./$(BUILD)/almanac-history $(if $(FORCE),--force) "$(DIR)"
