# Plain wrapper around CMake. `make test` configures, builds and runs every test;
# `make demo` runs each program on its shipped example in a scratch directory.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build test demo clean

all: build

build:
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(BUILD) -j $(JOBS)

test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Runs a program on its example data in demo/<kit>/work, so that the shipped
# files are never touched. The error report is printed at the end.
demo: build
	@sh tools/demo.sh $(BUILD) contract 47014
	@sh tools/demo.sh $(BUILD) person 47013
	@sh tools/demo.sh $(BUILD) grade 47015

clean:
	rm -rf $(BUILD) demo
