# Everything a fresh Debian 12 machine needs: `make test` and `make run`.
BUILD      ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS       ?= $(shell nproc)

# Compiles go through ccache when it is there: paths are taken relative to the checkout, so a
# fresh clone in another folder (CI's) reuses what an earlier build compiled.
export CCACHE_BASEDIR  := $(CURDIR)
export CCACHE_NOHASHDIR := 1
export CCACHE_MAXSIZE  ?= 8G

.PHONY: all deps configure build test run bench gallery translations clean fuzz sanitize \
        install uninstall deb

# make install: where to (DESTDIR stages it below another folder, as a package build does).
PREFIX  ?= /usr/local
DESTDIR ?=
# make deb: where the package goes, and the folder CPack works in.
DEB_DIR  ?= .
DEB_WORK ?= $(BUILD)/package

all: build

deps:
	@scripts/install-deps.sh

# Configuring every time is cheap and picks up subsystem folders that appeared since.
configure: deps
	@launcher=$$(command -v ccache || true); \
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) \
	    $${launcher:+-DCMAKE_CXX_COMPILER_LAUNCHER=$$launcher -DCMAKE_C_COMPILER_LAUNCHER=$$launcher} \
	    > $(BUILD).configure.log 2>&1 || { cat $(BUILD).configure.log; exit 1; }

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# The whole suite, then the pure-logic tests again under the sanitizers (about 13 minutes more
# on two cores from a cold cache).
test: build
	@ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	@SANITIZE_BUILD=$(abspath $(BUILD))-sanitize JOBS=$(JOBS) scripts/sanitize.sh

run: build
	@if [ -x $(BUILD)/bin/rovudova ]; then \
	    exec $(BUILD)/bin/rovudova; \
	else \
	    echo "The Rovudova application is not built yet: nothing to start." >&2; exit 1; \
	fi

# Every benchmark, then the peer comparison (scripts/compare-peer.sh, measured only where
# keepassxc and Xvfb are installed), then the table of goals: each row with its goal and its
# ratio from this run. A missed goal fails nothing; a benchmark that finds a wrong result does.
# SOAK_MINUTES shortens the soak (60 by default).
bench: build
	@cmake --build $(BUILD) --target benchmarks -j $(JOBS)
	@goals=$(abspath $(BUILD))/bench/goals.tsv; rm -f "$$goals"; export ROVUDOVA_BENCH_GOALS="$$goals"; \
	for b in $(BUILD)/bench/bench_*; do \
	    [ -f "$$b" ] && [ -x "$$b" ] || continue; echo "== $$(basename $$b)"; "$$b" || exit 1; \
	done; \
	echo "== compare-peer"; BUILD=$(BUILD) scripts/compare-peer.sh --goals || exit 1; \
	scripts/bench-goals.sh "$$goals"

# Renders every page of the component gallery, light and dark, Vietnamese and English, to
# $(BUILD)/gallery/<page>-<theme>-<lang>.png; fails on any QML warning.
gallery: build
	@tests/isolated.sh $(BUILD)/tests/rovudova-gallery --out $(abspath $(BUILD))/gallery

# Every fuzz target under libFuzzer and the sanitizers for FUZZ_SECONDS (default 60) each, in
# $(BUILD)-fuzz; `make test` replays their corpora with the usual compiler.
fuzz: deps
	@FUZZ_BUILD=$(abspath $(BUILD))-fuzz JOBS=$(JOBS) scripts/fuzz.sh

# The pure-logic unit tests built with clang under AddressSanitizer and
# UndefinedBehaviorSanitizer, in $(BUILD)-sanitize.
sanitize: deps
	@SANITIZE_BUILD=$(abspath $(BUILD))-sanitize JOBS=$(JOBS) scripts/sanitize.sh

# Installs the build, stripped, into PREFIX; the list of installed files is kept as
# PREFIX/share/rovudova/install_manifest.txt. Root in a checkout of another user installs what
# `make` built there and builds nothing, so `make && sudo make install` writes no file of the
# build folder as root.
INSTALL_BUILD = $(shell [ "$$(id -u)" -ne 0 ] || [ "$$(stat -c %u .)" -eq 0 ] && echo build)
install: $(INSTALL_BUILD)
	@[ -f $(BUILD)/build.ninja ] || { echo "make install: nothing is built yet: run make first" >&2; exit 1; }
	@DESTDIR="$(DESTDIR)" ROVUDOVA_INSTALL_MANIFEST=1 cmake --install $(BUILD) --prefix "$(PREFIX)" --strip

# Removes what `make install` put into PREFIX (and DESTDIR), by that list; no build needed.
uninstall:
	@DESTDIR="$(DESTDIR)" cmake -D PREFIX="$(PREFIX)" -P cmake/Uninstall.cmake

# The Debian package, rovudova_VERSION_ARCH.deb in DEB_DIR, made by CPack from the build folder
# and checked with lintian (an error fails).
deb: build
	@rm -rf "$(DEB_WORK)"
	@cpack --config $(BUILD)/CPackConfig.cmake -B "$(DEB_WORK)" > "$(DEB_WORK).log" 2>&1 \
	    || { cat "$(DEB_WORK).log"; exit 1; }
	@package=$$(ls "$(DEB_WORK)"/rovudova_*.deb) && lintian --fail-on error "$$package" \
	    && cp "$$package" "$(DEB_DIR)"/ && echo "$(DEB_DIR)/$$(basename "$$package")"

clean:
	rm -rf $(BUILD) $(BUILD)-fuzz $(BUILD)-sanitize

translations: configure
	@cmake --build $(BUILD) --target update_translations
