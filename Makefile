# The whole set-up: `make run` opens the program, `make test` runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test bench clean

deps:
	bash scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/tillora

# Unit and integration tests first, then the page tests (ctest label "page").
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS) --label-exclude page
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS) --label-regex page

bench: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target tillora-bench
	$(BUILD_DIR)/tillora-bench

clean:
	rm -rf $(BUILD_DIR)
