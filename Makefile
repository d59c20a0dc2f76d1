# Set-up and everyday commands. The targets that build install what a fresh
# machine lacks, configure CMake and build.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all deps configure build test sanitize demo examples docs bench fuzz clean install

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The host side (simulated PC, hosts, tools, tests, the native driver)
# built with AddressSanitizer and UndefinedBehaviorSanitizer into
# build-sanitize/, stopping at the first report, and the whole suite run
# there. The DOS image keeps its own flags and comes out byte for byte the
# same. The one leak suppressed lies inside libunicorn (tools/lsan.supp).
SANITIZE_BUILD ?= build-sanitize
SANITIZE_FLAGS = -fsanitize=address,undefined -fno-sanitize-recover=all
SANITIZE_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:halt_on_error=1 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0

sanitize: deps
	@cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWY700_BENCH=OFF \
	  -DCMAKE_CXX_FLAGS="$(SANITIZE_FLAGS)" -DCMAKE_C_FLAGS="$(SANITIZE_FLAGS)" \
	  -DCMAKE_EXE_LINKER_FLAGS="$(SANITIZE_FLAGS)" >/dev/null
	@cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	@if [ -f $(BUILD)/WY700.DRV ]; then cmp $(BUILD)/WY700.DRV $(SANITIZE_BUILD)/WY700.DRV && \
	  echo "WY700.DRV is the same in $(BUILD) and $(SANITIZE_BUILD)"; fi
	@cd $(SANITIZE_BUILD) && $(SANITIZE_ENV) ctest --output-on-failure -j $(JOBS)

# Renders every example script into out/examples/ and says where.
demo: build
	@bash tools/render-examples.sh $(BUILD)/tools/wy700 out/examples

# Regenerates the expected pictures examples/NAME.png from examples/NAME.w7.
examples: build
	@bash tools/render-examples.sh $(BUILD)/tools/wy700 examples

# Regenerates docs/operations.md from the operation reference
# (driver/core/slot_help.def); a test fails while the two differ.
docs: build
	@$(BUILD)/tools/wy700 help --markdown > docs/operations.md.new && mv docs/operations.md.new docs/operations.md
	@echo "wrote docs/operations.md"

# Native timings and instruction counts of the image, per call.
bench: build
	@$(BUILD)/bench/wy700_bench

# A long hostile differential run of both hosts on all cores (the suite
# runs a short one): FUZZ_CALLS calls from FUZZ_SEED.
FUZZ_CALLS ?= 1000000
FUZZ_SEED ?= 1
fuzz: build
	@$(BUILD)/tests/wy700_fuzz --calls $(FUZZ_CALLS) --jobs $(JOBS) --seed $(FUZZ_SEED)

# Installs the command with its DOS image, DOS host program, documents and
# examples under PREFIX (bin/, share/wy700/, share/doc/wy700/); DESTDIR is
# honoured for staged installs.
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix $(PREFIX)

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) out
