# The front door: every target runs the set-up first, which installs only
# what is missing.
JOBS ?= $(shell nproc)
BUILD := build
ASAN_BUILD := build/asan

.PHONY: all setup test test-fast demo bench clean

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

demo: all
	@$(BUILD)/bin/quorvane demo -o $(BUILD)/demo -y

bench: all
	@$(BUILD)/bin/quorvane_bench
	@$(BUILD)/bin/text_overlay_bench
	@$(BUILD)/bin/doppler_bench
	@$(BUILD)/bin/colour_bench
	@$(BUILD)/bin/pass_through_bench
	@bench/end_to_end.sh

clean:
	rm -rf $(BUILD)
