# The front door: every target runs the set-up first, which installs only
# what is missing.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build/asan

.PHONY: all setup test test-fast clang demo bench fuzz clean install uninstall deb

all: setup
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

setup:
	@scripts/setup

test: all
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DQV_SANITIZE=ON >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# The normal build's tests only.
test-fast: all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The same build and tests with clang-14, which the project must build with too.
CLANG_BUILD := build/clang
clang:
	@scripts/setup clang
	@CC=clang-14 CXX=clang++-14 cmake -S . -B $(CLANG_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
	@cmake --build $(CLANG_BUILD) -j $(JOBS)
	cd $(CLANG_BUILD) && ctest --output-on-failure -j $(JOBS)

# libFuzzer targets under the sanitizers, FUZZ_SECONDS each (clang-14; the
# set-up installs it for this target only). Not part of `make test`.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/setup fuzz
	@scripts/fuzz $(FUZZ_SECONDS)

demo: all
	@$(BUILD)/bin/quorvane demo -o $(BUILD)/demo -y

bench: all
	@$(BUILD)/bin/quorvane_bench
	@$(BUILD)/bin/text_overlay_bench
	@$(BUILD)/bin/doppler_bench
	@$(BUILD)/bin/colour_bench
	@$(BUILD)/bin/pass_through_bench
	@$(BUILD)/bin/signal_bench
	@$(BUILD)/bin/flyby_bench
	@bench/end_to_end.sh
	@bench/inspect.sh
	@bench/report.sh

# make install [PREFIX=/usr/local] [DESTDIR=...]: the command, the module,
# quorvane(1) and the bash completion; make uninstall removes those files.
PREFIX ?= /usr/local
install: all
	@DESTDIR="$(DESTDIR)" cmake --install $(BUILD) --prefix "$(PREFIX)"

uninstall:
	@scripts/uninstall "$(DESTDIR)$(PREFIX)" $(BUILD)/install_files.txt

# The same files as a Debian package, build/quorvane_VERSION_ARCH.deb.
deb: all
	@cd $(BUILD) && cpack -G DEB -B $(CURDIR)/$(BUILD)/package >/dev/null
	@mv $(BUILD)/package/*.deb $(BUILD)/ && rm -rf $(BUILD)/package/_CPack_Packages
	@ls $(BUILD)/*.deb

clean:
	rm -rf $(BUILD)
