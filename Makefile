# Quick start:  make demo   (build and run the tools on the sample gateway)
#               make test   (build and run every test)
# Each target first installs missing Debian build packages when run as
# root, or prints the apt-get line to run.

BUILD_PACKAGES := cmake ninja-build g++ make libgtest-dev libgmock-dev groff-base libarchive-dev
SANITIZE_PACKAGES := clang libclang-rt-14-dev
BENCH_PACKAGES := libbenchmark-dev
LINT_PACKAGES := clang-format clang-tidy
PACKAGE_PACKAGES := dpkg-dev file lintian
FUZZ_SECONDS ?= 30

.PHONY: all deps build demo test sanitize lint fuzz bench package lintian install clean

all: build

deps:
	@tools/ensure-deps.sh $(BUILD_PACKAGES)

build: deps
	@cmake --preset default >/dev/null
	@cmake --build --preset default

demo: build
	@tools/demo.sh build/default

test: build
	@ctest --preset default

sanitize: deps
	@tools/ensure-deps.sh $(SANITIZE_PACKAGES)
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

install: build
	@cmake --install build/default

clean:
	rm -rf build
