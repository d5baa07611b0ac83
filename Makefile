# Zarvel: `make run [FILE=notes.md]`, `make test`, `make bench`.
SHELL := /bin/bash
BUILD := build/host
JOBS ?= $(shell nproc)
FILE ?=

.PHONY: all deps ui-deps ui host run run-browser test test-host test-ui test-browser test-desktop bench format clean

all: host

deps:
	@bash scripts/install-deps.sh

# npm ci only when the lock file changed since the last install.
ui/node_modules/.package-lock.json: ui/package-lock.json
	cd ui && npm ci --no-audit --no-fund
	@touch $@

ui-deps: deps ui/node_modules/.package-lock.json
	@ln -sfn ui/node_modules node_modules

ui: ui-deps
	cd ui && npm run build

host: ui
	cmake -S host -B $(BUILD) -DZARVEL_BUILD_APP=ON -DZARVEL_BUILD_TESTS=ON >/dev/null
	cmake --build $(BUILD) -j$(JOBS)

run: host
	$(BUILD)/zarvel $(FILE)

# The UI alone in a browser, against the local-storage file store.
run-browser: ui-deps
	cd ui && npx vite --host 127.0.0.1

test: host
	@bash scripts/run-tests.sh

test-host test-ui test-browser test-desktop: host
	@bash scripts/run-tests.sh $(patsubst test-%,%,$@)

bench: host
	@bash scripts/run-benches.sh

format: ui-deps
	clang-format -i $$(find host -name '*.cpp' -o -name '*.h')
	cd ui && npx prettier --write src ../e2e ../bench --log-level warn

clean:
	rm -rf build ui/dist
