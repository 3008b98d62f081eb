# Two commands do all set-up on a fresh Debian 12 machine: `make run` and `make test`.
BUILD_DIR := build
JOBS ?= $(shell nproc)
CTEST_JOBS ?= $(JOBS)

.PHONY: all deps configure build run test tools bench fuzz format clean install uninstall package sanitize

all: build

deps:
	@bash scripts/install-deps
	@bash scripts/install-node-modules

# CMAKE_ARGS go to the configure step, also of a build folder configured before (CI sets
# -DQUORVEL_WARNINGS_AS_ERRORS=ON).
CMAKE_ARGS ?=
configure: deps
	@if [ ! -f $(BUILD_DIR)/build.ninja ]; then cmake --preset default $(CMAKE_ARGS) >/dev/null; \
	elif [ -n "$(CMAKE_ARGS)" ]; then cmake -S . -B $(BUILD_DIR) $(CMAKE_ARGS) >/dev/null; fi

build: configure
	@rm -f $(BUILD_DIR)/ccache-stats.log
	@cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	@bash scripts/run

test: build
	@ctest --test-dir $(BUILD_DIR) --output-on-failure -j $(CTEST_JOBS); status=$$?; \
	  bash scripts/compiler-cache-report $(BUILD_DIR); exit $$status

# The developer commands in build/bin; the build of `make run` and `make test` makes only the ones tests run.
tools: configure
	@cmake --build $(BUILD_DIR) --target devtools -j $(JOBS)

# Runs every benchmark program to the end, even when one fails, then names the ones that failed: a program
# that exits with an error or reports an error for one of its benchmarks. BENCH_ARGS go to each program (for
# example BENCH_ARGS=--benchmark_filter=Flush).
bench: configure
	@bash scripts/install-deps bench
	@cmake --build $(BUILD_DIR) --target benchmarks -j $(JOBS)
	@failed=""; log=$$(mktemp); \
	for b in $(BUILD_DIR)/benchmarks/*; do \
		[ -f "$$b" ] && [ -x "$$b" ] || continue; \
		echo "== $$(basename $$b)"; \
		{ "$$b" $(BENCH_ARGS); echo "$$?" > "$$log.status"; } 2>&1 | tee "$$log"; \
		if [ "$$(cat $$log.status)" != 0 ] || grep -q "ERROR OCCURRED" "$$log"; then \
			failed="$$failed $$(basename $$b)"; fi; \
	done; \
	rm -f "$$log" "$$log.status"; \
	if [ -n "$$failed" ]; then echo "Benchmarks that failed:$$failed"; exit 1; fi

# libFuzzer targets of the outside-input parsers, built with clang in their own tree; each runs FUZZ_SECONDS.
FUZZ_DIR := build-fuzz
FUZZ_SECONDS ?= 180
fuzz:
	@bash scripts/install-deps fuzz
	@if [ ! -f $(FUZZ_DIR)/build.ninja ]; then cmake -S Fuzz -B $(FUZZ_DIR) -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null; fi
	@cmake --build $(FUZZ_DIR) -j $(JOBS)
	@set -e; for t in command-line-mask plist-texts json mcp-line docker-listing; do \
	  work=$$(mktemp -d); cp Fuzz/corpus/$${t%%-*}/* $$work/; \
	  echo "== fuzz-$$t"; \
	  $(FUZZ_DIR)/fuzz-$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=4096 -print_final_stats=1 \
	    -artifact_prefix=$(FUZZ_DIR)/ $$work > $(FUZZ_DIR)/fuzz-$$t.log 2>&1 || { tail -40 $(FUZZ_DIR)/fuzz-$$t.log; exit 1; }; \
	  grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|Done)' $(FUZZ_DIR)/fuzz-$$t.log; \
	  rm -rf $$work; done

# Installs the bundle as PREFIX/Quorvel.app (default /opt) with its menu entries, icon and the `quorvel` command
# (below /usr/local for /opt, else below PREFIX), all below DESTDIR when it is set. Nothing is enabled.
PREFIX ?= /opt
install: configure
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@DESTDIR=$(DESTDIR) cmake --install $(BUILD_DIR)

uninstall: configure
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=$(PREFIX) >/dev/null
	@DESTDIR=$(DESTDIR) cmake -P $(BUILD_DIR)/cmake_uninstall.cmake

# The Debian package in build/package: the bundle in /opt, the menu entries, icon and command below /usr. Then
# lintian's report on it (it does not stop the target).
package: configure
	@bash scripts/install-deps package
	@cmake -S . -B $(BUILD_DIR) -DCMAKE_INSTALL_PREFIX=/opt -DQUORVEL_DESKTOP_PREFIX=/usr >/dev/null
	@cmake --build $(BUILD_DIR) -j $(JOBS)
	@rm -f $(BUILD_DIR)/package/quorvel_*.deb
	@cd $(BUILD_DIR) && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@cmake -S . -B $(BUILD_DIR) -DQUORVEL_DESKTOP_PREFIX= >/dev/null
	@ls $(BUILD_DIR)/package/quorvel_*.deb
	@lintian --no-tag-display-limit $(BUILD_DIR)/package/quorvel_*.deb || true

# The whole suite built with AddressSanitizer and UndefinedBehaviorSanitizer in build-asan (leaks too).
SANITIZE_DIR := build-asan
sanitize: deps
	@if [ ! -f $(SANITIZE_DIR)/build.ninja ]; then cmake --preset sanitize >/dev/null; fi
	@cmake --build $(SANITIZE_DIR) -j $(JOBS)
	@ctest --preset sanitize -j $(CTEST_JOBS)

format:
	@find Sources Tests Benchmarks DevTools Widgets -name '*.[ch]pp' -o -name '*.[ch]' 2>/dev/null | xargs -r clang-format -i

clean:
	@rm -rf $(BUILD_DIR)
