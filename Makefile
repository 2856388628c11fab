# Wrappers around CMake; every target configures the build folder on first use. BUILD may be a
# relative or an absolute path: BUILD=/tmp/quorvin make test. PREFIX sets where make install puts
# the programs (default /usr/local): make install PREFIX=$HOME/.local.
BUILD ?= build
JOBS ?= $(shell nproc)
BUILD_DIR := $(abspath $(BUILD))

.PHONY: all build run test studio clean install package format format-check

all: build

$(BUILD_DIR)/CMakeCache.txt:
	cmake -S . -B "$(BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release

build: $(BUILD_DIR)/CMakeCache.txt
	cmake --build "$(BUILD_DIR)" -j $(JOBS)

# Previews the sample template of examples/ as callers would see it. Only the program it runs is
# built; one line on standard error says so, and the build's output goes to
# $(BUILD_DIR)/run-build.log, shown only when the build fails, so that the preview stands alone.
RUN_LOG := $(BUILD_DIR)/run-build.log
run:
	@mkdir -p "$(BUILD_DIR)"
	@echo "make run: building quorvin-output in $(BUILD_DIR) (log: $(RUN_LOG)), then previewing examples/quorvin.frm" >&2
	@{ { [ -f "$(BUILD_DIR)/CMakeCache.txt" ] || cmake -S . -B "$(BUILD_DIR)" -DCMAKE_BUILD_TYPE=Release; } && \
	  cmake --build "$(BUILD_DIR)" -j $(JOBS) --target quorvin-output; } > "$(RUN_LOG)" 2>&1 || \
	  { cat "$(RUN_LOG)"; echo "make run: the build failed (log: $(RUN_LOG))" >&2; exit 1; }
	@cd examples && "$(BUILD_DIR)/quorvin-output"

test: build
	cd "$(BUILD_DIR)" && ctest --output-on-failure -j $(JOBS)

# The browser studio, one page: $(BUILD_DIR)/studio/quorvin-studio.html (needs emscripten).
studio: $(BUILD_DIR)/CMakeCache.txt
	cmake --build "$(BUILD_DIR)" -j $(JOBS) --target studio

install: $(BUILD_DIR)/CMakeCache.txt
	cmake --build "$(BUILD_DIR)" -j $(JOBS) --target quorvin-output quorvin-render quorvin_compressed
	cmake --install "$(BUILD_DIR)" $(if $(PREFIX),--prefix "$(PREFIX)")

# Formats the C++ files as .clang-format says; format-check only reports, as CI does.
format:
	.ci/check-format --fix

format-check:
	.ci/check-format

# A Debian package of both programs in $(BUILD_DIR)/, for dpkg -i.
package: build
	cd "$(BUILD_DIR)" && cpack -G DEB

# Refuses a BUILD that is the checkout or a folder holding it (BUILD=. or ..), links resolved.
clean:
	@build=$$(realpath -m "$(BUILD_DIR)"); checkout=$$(realpath "$(CURDIR)"); \
	case "$$checkout/" in "$${build%/}/"*) \
	  echo "make clean: refusing to delete $(BUILD), which holds the checkout $$checkout" >&2; exit 1;; esac
	rm -rf "$(BUILD_DIR)"
