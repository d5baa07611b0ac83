# Zarvel: `make run [FILE=notes.md]`, `make test`, `make bench`.
#
# Each step is a file target, so a suite target builds only what that suite
# runs against and nothing that is already up to date:
#   test-ui       the UI's node_modules
#   test-browser  node_modules and the built UI (ui/dist), served to Chromium
#   test-host     the host's unit tests (no UI, no application)
#   test-desktop  the application, which embeds the built UI
# `make test` builds everything, type-checks the test and bench sources, and
# on a fresh machine first installs the system packages.
SHELL := /bin/bash
BUILD := build/host
JOBS ?= $(shell nproc)
FILE ?=

# The system packages are checked once, and again whenever the list changes;
# `make deps` checks them now.
DEPS_STAMP := build/.deps-installed
NODE_MODULES := ui/node_modules/.package-lock.json
UI_DIST := ui/dist/index.html
CMAKE_CACHE := $(BUILD)/CMakeCache.txt
TYPECHECK_STAMP := build/.typechecked

# What the UI bundle is made from: everything under ui/ but its tests, and the
# protocol list its names are generated from.
UI_INPUTS := $(shell find ui protocol -path ui/node_modules -prune -o -path ui/dist -prune -o \
  -type f ! -name '*.test.ts' ! -name '*.test.tsx' -print)
# Every TypeScript source the build type-checks, tests and benchmarks included.
TS_SOURCES := $(shell find ui/src e2e bench -name node_modules -prune -o \
  -type f \( -name '*.ts' -o -name '*.tsx' \) -print) \
  ui/tsconfig.json e2e/tsconfig.json bench/tsconfig.json

.PHONY: all deps ui-deps ui typecheck host host-tests app run run-browser screenshots \
  test test-host test-ui test-browser test-desktop bench format clean

all: host

deps:
	@bash scripts/install-deps.sh
	@mkdir -p build && touch $(DEPS_STAMP)

$(DEPS_STAMP): scripts/install-deps.sh
	@bash scripts/install-deps.sh
	@mkdir -p build && touch $@

# npm ci only when the lock file changed since the last install.
$(NODE_MODULES): ui/package-lock.json | $(DEPS_STAMP)
	cd ui && npm ci --no-audit --no-fund
	@touch $@
	@ln -sfn ui/node_modules node_modules

ui-deps: $(NODE_MODULES)

# The build type-checks the test and bench sources too, so it also stands
# for a type check of them.
$(UI_DIST): $(UI_INPUTS) $(NODE_MODULES)
	cd ui && npm run build
	@mkdir -p build && touch $(TYPECHECK_STAMP)

ui: $(UI_DIST)

$(TYPECHECK_STAMP): $(TS_SOURCES) $(NODE_MODULES)
	cd ui && npx tsc --noEmit -p . && npx tsc --noEmit -p ../e2e && npx tsc --noEmit -p ../bench
	@mkdir -p build && touch $@

typecheck: $(TYPECHECK_STAMP)

# CMake re-runs its configuration by itself when its files change.
$(CMAKE_CACHE): | $(DEPS_STAMP)
	cmake -S host -B $(BUILD) -DZARVEL_BUILD_APP=ON -DZARVEL_BUILD_TESTS=ON >/dev/null

host: $(UI_DIST) $(CMAKE_CACHE)
	cmake --build $(BUILD) -j$(JOBS)

host-tests: $(CMAKE_CACHE)
	cmake --build $(BUILD) -j$(JOBS) --target zarvel_tests

app: $(UI_DIST) $(CMAKE_CACHE)
	cmake --build $(BUILD) -j$(JOBS) --target zarvel

run: app
	$(BUILD)/zarvel $(FILE)

# The UI alone in a browser, against the local-storage file store.
run-browser: $(NODE_MODULES)
	cd ui && npx vite --host 127.0.0.1

test: $(DEPS_STAMP) host typecheck
	@bash scripts/run-tests.sh

test-host: host-tests
	@bash scripts/run-tests.sh host

test-ui: $(NODE_MODULES)
	@bash scripts/run-tests.sh ui

test-browser: $(UI_DIST)
	@bash scripts/run-tests.sh browser

test-desktop: app
	@bash scripts/run-tests.sh desktop

# Screenshots of the editor in each mode and question, both languages: build/screenshots.
screenshots: app
	@bash scripts/screenshots/run.sh

bench: host
	@bash scripts/run-benches.sh

format: $(NODE_MODULES)
	clang-format -i $$(find host -name '*.cpp' -o -name '*.h')
	cd ui && npx prettier --write src ../e2e ../bench --log-level warn

clean:
	rm -rf build ui/dist
