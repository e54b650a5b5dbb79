BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test bench fuzz clean history

setup:
	@./scripts/setup.sh

build: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

run: build
	@./$(BUILD)/almanac $(ARGS)

test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

bench: build
	@./scripts/bench.sh $(BUILD)

clean:
	rm -rf $(BUILD)

# The month history files for "this day in history", imported from the system's calendar files
# (the package calendar, which setup installs when it is missing).
history: build
	@test -n "$(DIR)" || { echo "usage: make history DIR=directory [FORCE=1]" >&2; exit 2; }
	@./$(BUILD)/almanac-history $(if $(FORCE),--force) "$(DIR)"
