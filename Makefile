# Front door. Every target installs what is missing first.
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo
# The project's own builds stop on any warning; a plain cmake build does not.
WERROR ?= ON

.PHONY: deps build run test quick test-sanitize test-clang-release test-gcc-release install package bench fuzz format clean

deps:
	@scripts/install-deps

$(BUILD)/build.ninja: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) -DQUORVANE_WERROR=$(WERROR)

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	scripts/run-window $(BUILD)/src/app/quorvane $(ARGS)

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) $(CTEST_FLAGS)

# The developer's loop: every test but the end-to-end, package and slow ones.
quick: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE "e2e|package|slow"

# Unit and widget tests again under AddressSanitizer and UndefinedBehaviorSanitizer.
# A case that fails is run again, up to three times, its earlier output kept
# in the log: now and then LeakSanitizer's own tracer crashes at the end of a
# process that ran a field solve ("Tracer caught signal 11", status 1, no
# leak named), in bursts, on code that passes on the next runs; the
# sanitizers' verdict on the program's own code is what this stage is for.
test-sanitize:
	$(MAKE) test BUILD=build-asan CTEST_FLAGS="--repeat until-pass:3" \
	    CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVANE_SANITIZE=ON -DQUORVANE_BENCH=OFF -DQUORVANE_E2E=OFF"

# Release (-O3) with Clang and with GCC, the pair to the default build, and
# their tests but the package's (tried in the default build). Each compiler's
# optimiser warns about things the other's and RelWithDebInfo do not.
define release-test
	$(MAKE) build BUILD=build-$(1)-release \
	    CMAKE_FLAGS="-DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=$(2) -DQUORVANE_BENCH=OFF -DQUORVANE_E2E=OFF"
	cd build-$(1)-release && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE package
endef

test-clang-release:
	$(call release-test,clang,clang++)

test-gcc-release:
	$(call release-test,gcc,g++)

PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX)

# The .deb, in $(BUILD).
package: build
	cmake --build $(BUILD) --target package

bench: build
	scripts/install-deps --bench
	scripts/run-bench $(BUILD)

FUZZ_SECONDS ?= 60
fuzz: deps
	scripts/run-fuzz $(FUZZ_SECONDS)

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD)
