# Wrappers around CMake; every target configures the build folder on first use.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: all build run test clean install package

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

# Previews the sample template of examples/ as callers would see it. The build's output goes to
# $(BUILD)/run-build.log, shown only when the build fails, so that the preview stands alone.
run:
	@mkdir -p $(BUILD)
	@{ $(MAKE) --no-print-directory build > $(BUILD)/run-build.log 2>&1; } || \
	  { cat $(BUILD)/run-build.log; echo "make run: the build failed (log: $(BUILD)/run-build.log)" >&2; exit 1; }
	@cd examples && ../$(BUILD)/quorvin-output

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

install: build
	cmake --install $(BUILD)

# A Debian package of both programs in $(BUILD)/, for dpkg -i.
package: build
	cd $(BUILD) && cpack -G DEB

clean:
	rm -rf $(BUILD)
