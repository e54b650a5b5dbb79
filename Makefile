BUILD ?= build
JOBS ?= $(shell nproc)

PREFIX ?= /usr/local
DESTDIR ?=

.PHONY: setup build run test test-sanitize fuzz-smoke bench fuzz clean history install uninstall package format lint

setup:
	@./scripts/setup.sh

CONFIGURE = cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
COMPILE = cmake --build $(BUILD) -j $(JOBS)

build: setup
	@$(CONFIGURE) >/dev/null
	@$(COMPILE)

# The build's own messages are shown only when it fails, so that the clock starts on a quiet terminal.
run: setup
	@mkdir -p $(BUILD)
	@{ $(CONFIGURE) && $(COMPILE); } \
	  >$(BUILD)/run-build.log 2>&1 || { cat $(BUILD)/run-build.log; exit 1; }
	@$(abspath $(BUILD))/almanac $(ARGS)

# The end-to-end journeys run after the other tests, so that their real seconds never compete with
# CPU-bound tests; they mostly wait, so two run per two cores (at least two at once).
E2E_JOBS ?= $(shell n=$$(( $$(nproc) / 2 )); [ $$n -lt 2 ] && n=2; echo $$n)
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE e2e
	@ctest --test-dir $(BUILD) --output-on-failure -j $(E2E_JOBS) -L e2e
	@$(MAKE) --no-print-directory test-sanitize fuzz-smoke

# The unit and screen tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
SANITIZE_BUILD ?= build-sanitize
test-sanitize: setup
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DALMANAC_SANITIZE=ON >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS) --target almanac_tests almanac
	@ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(SANITIZE_BUILD) --output-on-failure -j $(JOBS) -LE 'e2e|install'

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

# The programs, their manual pages, the README and the user docs of docs/ under $(DESTDIR)$(PREFIX).
# The manual page and the sync's service name installed paths, so the build is configured for PREFIX first.
install: build
	@cmake -S . -B $(BUILD) -DCMAKE_INSTALL_PREFIX="$(PREFIX)" >/dev/null
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@test -f $(BUILD)/uninstall.cmake || cmake -S . -B $(BUILD) >/dev/null
	@DESTDIR="$(DESTDIR)" cmake -DCMAKE_INSTALL_PREFIX="$(PREFIX)" -P $(BUILD)/uninstall.cmake

# The Debian package, built from a copy of the tree so that this one stays clean, checked with lintian.
# The .deb and its .changes land in $(PACKAGE_DIR). It installs only what the build needs (debian/control's
# Build-Depends, as apt-get build-dep would), not the development set-up.
PACKAGE_DIR ?= $(BUILD)/package
package:
	@./scripts/package.sh "$(PACKAGE_DIR)"

# The month history files for "this day in history", imported from the system's calendar files
# (the package calendar, which setup installs when it is missing).
history: build
	@test -n "$(DIR)" || { echo "usage: make history DIR=directory [FORCE=1]" >&2; exit 2; }
	@$(abspath $(BUILD))/almanac-history $(if $(FORCE),--force) "$(DIR)"

# The C++ sources in the project's style (.clang-format).
SOURCES = $(shell git ls-files '*.cpp' '*.h')
format:
	@./scripts/install-packages.sh clang-format
	@clang-format -i $(SOURCES)

# The folder layers (also checked in `make test`), then clang-tidy's checks of .clang-tidy over the
# program's sources; fails on any warning. About a minute, so clang-tidy stays out of `make test`.
lint: build
	@./scripts/check-layers.py
	@./scripts/install-packages.sh clang-tidy
	@git ls-files 'src/*.cpp' | xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD) --quiet --warnings-as-errors='*' 2>/dev/null
