# Plain wrapper around CMake. `make test` configures, builds and runs every test;
# `make demo` runs each program on its shipped example in a scratch directory,
# then checks a demo return made from the examples with oske-check.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")
# What a user runs: the programs, their message files and the tools; no tests.
PROGRAMS := 47013 47014 47015 oske-check make_message_file generate_records message_files

.PHONY: all build programs test demo web windows clean

all: build

build:
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(BUILD) -j $(JOBS)

programs:
	@if [ ! -f $(BUILD)/CMakeCache.txt ]; then cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release; fi
	cmake --build $(BUILD) -j $(JOBS) --target $(PROGRAMS)

# The tests need GoogleTest (Debian: libgtest-dev); the page's, emscripten,
# chromium and node (Debian: emscripten, chromium, nodejs, npm).
test:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	cmake --build $(BUILD) -j $(JOBS)
	@if command -v emcmake >/dev/null 2>&1; then $(MAKE) --no-print-directory web BUILD=$(BUILD); \
	 else echo "no emscripten (Debian: emscripten): the page is not built and its test is skipped"; fi
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Runs a program on its example data in demo/<kit>/work, so that the shipped
# files are never touched. The error report is printed at the end.
demo: programs
	@sh tools/demo.sh $(BUILD) contract 47014
	@sh tools/demo.sh $(BUILD) person 47013
	@sh tools/demo.sh $(BUILD) grade 47015
	@sh tools/demo_return.sh $(BUILD)

# The checker as a page, $(BUILD)/web/ (index.html, app.js and the checker's
# worker), built with emscripten in $(BUILD)-web. The reference files built in
# are the examples', or those of the folder OSKE_WEB_REFS names.
EMCC_ENV := NODE_PATH=/usr/share/nodejs
web: programs
	sh tools/web_refs.sh $(BUILD) $(BUILD)/web-refs
	$(EMCC_ENV) emcmake cmake -S . -B $(BUILD)-web $(GENERATOR) -DCMAKE_BUILD_TYPE=Release \
	  -DOSKE_WEB_REFS=$(abspath $(or $(OSKE_WEB_REFS),$(BUILD)/web-refs))
	$(EMCC_ENV) cmake --build $(BUILD)-web -j $(JOBS) --target web
	rm -rf $(BUILD)/web
	mkdir -p $(BUILD)/web
	cp $(BUILD)-web/web/index.html $(BUILD)-web/web/app.js $(BUILD)-web/web/oske-worker-source.js $(BUILD)/web/

# The Windows programs, cross-built with mingw-w64 into build-windows/.
windows:
	cmake -S . -B build-windows $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake
	cmake --build build-windows -j $(JOBS) --target $(PROGRAMS)

clean:
	rm -rf $(BUILD) $(BUILD)-web build-windows demo
