# Set-up and everyday commands. `make run` and `make test` work on a fresh
# Debian 12 machine: they install what is missing, build and run.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=
BENCH_ARGS ?=

.PHONY: all deps build run test test-asan test-tsan bench clean

all: build

deps:
	bash scripts/install-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/tessora

# Real-window tests share the machine's cores with everything else that runs;
# a test that fails is run once more before it counts as failed. A test that
# passed only on that retry is named at the end (scripts/retried-tests.sh),
# so it is found before it fails twice; the status stays ctest's.
CTEST_WITH_RETRY = rm -f Testing/Temporary/LastTest.log; \
	ctest --output-on-failure -j $(JOBS) --repeat until-pass:2; status=$$?; \
	bash $(CURDIR)/scripts/retried-tests.sh "$$PWD/Testing/Temporary/LastTest.log"; exit $$status

test: build
	cd $(BUILD) && { $(CTEST_WITH_RETRY); }

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESSORA_SANITIZE=ON -DTESSORA_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && { $(CTEST_WITH_RETRY); }

# The labels whose code runs on several threads (the background worker and
# the folder lock themselves, the render pool, the cache and preferences
# writers), built with clang under ThreadSanitizer. Installs clang on demand.
TSAN_LABELS ?= framework|effects|puzzle|controls|records|app|play
test-tsan:
	bash scripts/install-deps.sh tsan
	cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTESSORA_TSAN=ON -DTESSORA_BUILD_BENCHMARKS=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS)
	cd $(TSAN_BUILD) && ctest --output-on-failure -j $(JOBS) -L '^($(TSAN_LABELS))$$'

bench: build
	$(BUILD)/bin/tessora_bench --benchmark_format=json --benchmark_out=$(BUILD)/bench.json --benchmark_out_format=json $(BENCH_ARGS)
	bash bench/scripts/play_figures.sh $(BUILD) 5 $(BUILD)/play_figures.json
	for b in $(BUILD)/bin/tessora_game_*_bench; do [ -x "$$b" ] && "$$b" --benchmark_out=$(BUILD)/$$(basename $$b).json --benchmark_out_format=json; done
	$(BUILD)/bin/tessora_records_bench --benchmark_format=json --benchmark_out=$(BUILD)/records_bench.json --benchmark_out_format=json

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)
