# Two commands do all set-up on a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR := build
JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)

.PHONY: all deps configure build run test bench format clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset default >/dev/null; fi

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(CTEST_JOBS)

# Runs every benchmark program to the end, even when one fails, then names the ones that failed.
# BENCH_ARGS go to each program (for example BENCH_ARGS=--benchmark_filter=Flush).
bench: configure
	@cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	@failed=""; \
	for b in $(BUILD_DIR)/benchmarks/*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$(basename $$b)"; \
		"$$b" $(BENCH_ARGS) || failed="$$failed $$(basename $$b)"; \
	done; \
	if [ -n "$$failed" ]; then echo "Benchmarks that failed:$$failed"; exit 1; fi

format:
	@find Sources Tests Benchmarks DevTools Widgets -name '*.[ch]pp' -o -name '*.[ch]' 2>/dev/null | xargs -r clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
