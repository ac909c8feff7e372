# The two commands of README.md.
#   make play  - install dependencies, build the release game and start it
#   make test  - install dependencies, build with sanitizers and run every test
JOBS ?= $(shell nproc)
PLAY_ARGS ?=

.PHONY: play test deps build-release build-asan bench clean

deps:
	@bash scripts/install-deps

build-release: deps
	cmake --preset release
	cmake --build --preset release -j $(JOBS)

build-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)

play: build-release
	./build/release/app/marrowfall $(PLAY_ARGS)

# Render tests need a display: run the suite under a virtual X server when there is one.
XVFB := $(shell command -v xvfb-run 2>/dev/null)
test: build-asan
	$(if $(XVFB),xvfb-run -a -s "-screen 0 1280x720x24",) ctest --preset asan -j $(JOBS)

bench: build-release
	bash bench/run

clean:
	rm -rf build
