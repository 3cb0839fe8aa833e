# Quick start:  make demo   (build and run the tools on the sample gateway)
#               make test   (build and run every test)
# Each target first installs missing Debian build packages when run as
# root, or prints the apt-get line to run.

BUILD_PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev groff-base libarchive-dev nlohmann-json3-dev
SANITIZE_PACKAGES := clang libclang-rt-14-dev
BENCH_PACKAGES := libbenchmark-dev
LINT_PACKAGES := clang-format clang-tidy
PACKAGE_PACKAGES := dpkg-dev file lintian
# What the tests run besides the tools: binkd reads nodeinfo --binkd's
# lines; the monitoring plugins' Perl library, node_exporter and promtool
# check the output of --check and --metrics.
TEST_PACKAGES := binkd libmonitoring-plugin-perl prometheus-node-exporter prometheus
WINDOWS_PACKAGES := g++-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev googletest wine wine64
FUZZ_SECONDS ?= 30

.PHONY: all deps build demo test sanitize lint fuzz bench package lintian windows windows-zip install clean

all: build

deps:
	@tools/ensure-deps.sh $(BUILD_PACKAGES)

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

demo: build
	@tools/demo.sh build/default

test: build
	@tools/ensure-deps.sh $(TEST_PACKAGES)
	@ctest --preset default

sanitize: deps
	@tools/ensure-deps.sh $(SANITIZE_PACKAGES) $(TEST_PACKAGES)
	@cmake --preset sanitize >/dev/null
	@cmake --build --preset sanitize
	@ctest --preset sanitize

lint: build
	@tools/ensure-deps.sh $(LINT_PACKAGES)
	@tools/lint.sh build/default

fuzz: deps
	@tools/ensure-deps.sh $(SANITIZE_PACKAGES)
	@FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run.sh

bench: deps
	@tools/ensure-deps.sh $(BENCH_PACKAGES)
	@bench/run.sh

package: build
	@tools/ensure-deps.sh $(PACKAGE_PACKAGES)
	@cmake --preset default >/dev/null
	@cd build/default && cpack -G DEB
	@dpkg-deb -c build/default/gateway-tools_*.deb

lintian: deps
	@tools/ensure-deps.sh $(PACKAGE_PACKAGES)
	@tools/check-lintian.sh build/release

# The Windows programs, cross-built with mingw-w64, their sources checked
# by clang-tidy, and tested under Wine.  libarchive for mknlx.exe is built
# from Debian's source into build/windows/deps first, once: it is reused
# while its version is unchanged (tools/windows-deps.sh).
# The tests' wineserver is stopped afterwards, so nothing is left running.
windows: deps
	@tools/ensure-deps.sh $(WINDOWS_PACKAGES) $(LINT_PACKAGES)
	@tools/windows-deps.sh build/windows/deps
	@cmake --preset windows >/dev/null
	@cmake --build --preset windows
	@tools/lint-windows.sh build/windows
	@status=0; ctest --preset windows || status=$$?; \
	  WINEPREFIX="$(CURDIR)/build/windows/wine" wineserver -k 2>/dev/null || true; \
	  exit $$status

windows-zip: windows
	@cd build/windows && cpack -G ZIP
	@ls build/windows/gateway-tools-*-windows-x64.zip

install: build
	@cmake --install build/default

clean:
	rm -rf build
