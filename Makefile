# The whole set-up: `make run` opens the program, `make test` runs every test.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)

.PHONY: deps configure build run test tsan lint bench bench-pages bench-start clean

deps:
	bash scripts/install-deps.sh

# Our own builds treat every warning as an error; a plain `cmake` build only warns.
configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILLORA_WERROR=ON

build: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS)

run: build
	$(BUILD_DIR)/tillora

# Unit and integration tests first, then the page tests (ctest label "page").
test: build
	cd $(BUILD_DIR) && ctest --output-on-failure --parallel $(JOBS) --label-exclude page
	bash tests/e2e/run_page_suite.sh $(BUILD_DIR) $(JOBS) --output-on-failure

# The concurrency tests under ThreadSanitizer, in a build folder of their own; not part of `make test`.
TSAN_DIR ?= build-tsan
TSAN_TESTS = DbPool.*:OrdersCreate.*:CreditPayments.*:Pin.*:ClientForwardingTest.*:DispatcherTest.*:SettingsLogos.*:LanServerTest.*:LanConnectionLimits.*:ConnectionCommands.*:BackupUnderWrites.*:GdriveCommands.*:GdriveServiceTest.*:TillLoad.*:ReportPdf.*AtOnce*:Reports.PdfWriters*
tsan: deps
	cmake -S . -B $(TSAN_DIR) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTILLORA_WERROR=ON -DTILLORA_TSAN=ON
	cmake --build $(TSAN_DIR) --parallel $(JOBS) --target tillora-tests
	TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" $(TSAN_DIR)/tillora-tests --gtest_filter='$(TSAN_TESTS)'

# Clang's check of the thread marks (util/thread_annotations.h): the program's sources compiled by
# clang++ with -Wthread-safety, every warning an error, in a build folder of its own. Compiling is
# the check, and linking the program with clang's linker finds a definition made twice; nothing
# is run. Needs Debian's `clang`, which `make deps` leaves out as the build and the tests do not
# need it; not part of `make test`.
LINT_DIR ?= build-lint
lint: deps
	@command -v clang++ >/dev/null || { echo "make lint needs clang++: apt-get install clang" >&2; exit 1; }
	cmake -S . -B $(LINT_DIR) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTILLORA_WERROR=ON -DCMAKE_CXX_FLAGS=-Wthread-safety
	cmake --build $(LINT_DIR) --parallel $(JOBS) --target tillora

bench: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target tillora-bench
	$(BUILD_DIR)/tillora-bench

# The pages' speed figures through the test host and headless Chromium; not part of `make test`.
bench-pages: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target tillora-test-host
	node bench/pages_speed.mjs

# The desktop program's cold start against a bare web view, under Xvfb (bench/cold_start.mjs).
bench-start: configure
	cmake --build $(BUILD_DIR) --parallel $(JOBS) --target tillora tillora-bare-window
	BUILD_DIR=$(BUILD_DIR) xvfb-run -a -s "-screen 0 1600x900x24" node bench/cold_start.mjs

clean:
	rm -rf $(BUILD_DIR)
