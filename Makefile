# Pelio Reader. `make run` and `make test` do all the set-up themselves.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
PREFIX ?= /usr/local
FILE ?=
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

.PHONY: setup build frontend run test test-sanitized test-core test-frontend test-e2e bench fuzz install clean

setup:
	scripts/setup.sh

frontend: setup
	npm run build --silent

build: setup frontend
	cmake -S . -B $(BUILD_DIR) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	$(BUILD_DIR)/pelio $(if $(FILE),"$(abspath $(FILE))")

test: build
	scripts/run-tests.sh $(BUILD_DIR) $(FUZZ_DIR)

bench: build
	bench/run.sh $(BUILD_DIR)

# The core and its tests under AddressSanitizer + UndefinedBehaviorSanitizer,
# then every fuzz target for 20 s from its seeds.
test-sanitized: setup
	scripts/sanitized-build.sh $(FUZZ_DIR)
	ctest --test-dir $(FUZZ_DIR) --output-on-failure -j $(JOBS)
	FUZZ_SECONDS=20 FUZZ_SEEDS_ONLY=1 scripts/fuzz.sh $(FUZZ_DIR)

# Every fuzz target for FUZZ_SECONDS each; corpora and findings stay in FUZZ_DIR.
fuzz: setup
	FUZZ_SECONDS=$(FUZZ_SECONDS) scripts/fuzz.sh $(FUZZ_DIR)

install: build
	cmake --install $(BUILD_DIR) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD_DIR) $(FUZZ_DIR) frontend/dist
