# Set-up and everyday commands. Both targets install what a fresh machine
# lacks, configure CMake and build.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test demo examples bench fuzz clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# Renders every example script into out/examples/ and says where.
demo: build
	@bash tools/render-examples.sh $(BUILD)/tools/wy700 out/examples

# Regenerates the expected pictures examples/NAME.png from examples/NAME.w7.
examples: build
	@bash tools/render-examples.sh $(BUILD)/tools/wy700 examples

# Native timings and instruction counts of the image, per call.
bench: build
	@$(BUILD)/bench/wy700_bench

# Long random differential runs of both hosts (not part of the test suite).
fuzz: build
	@cmake --build $(BUILD) --target wy700_image_fuzz

clean:
	rm -rf $(BUILD) out
