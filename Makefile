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

# Render tests need a display: scripts/run-tests picks the virtual X server
# once install-deps has put it there.
test: build-asan
	JOBS=$(JOBS) bash scripts/run-tests

bench: build-release
	bash bench/run

clean:
	rm -rf build
