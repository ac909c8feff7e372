# The two commands of README.md.
#   make play  - install dependencies, build the release game and start it
#   make test  - install dependencies, build with sanitizers and run every test
#   make autopilot - the release game's autopilot wins every built mission
JOBS ?= $(shell nproc)
PLAY_ARGS ?=

.PHONY: play test deps build-release build-asan bench autopilot clean web serve-web web-test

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

# The autopilot plays every built mission with seeds 1-3 on the release game
# and fails unless it wins each in time; prints the table.
autopilot: deps
	cmake --preset release
	cmake --build --preset release --target marrowfall -j $(JOBS)
	python3 tools/autopilot_runner.py --check --jobs $(JOBS)

bench: build-release
	bash bench/run

# The browser build (build/web: index.html, marrowfall.js/.wasm/.data).
web:
	@bash scripts/install-web-deps
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

# WEB_BIND=0.0.0.0 reaches it from a phone on the same network.
WEB_BIND ?= 127.0.0.1
WEB_PORT ?= 8000
serve-web: web
	node scripts/serve-web.mjs build/web $(WEB_BIND) $(WEB_PORT)

web-test: web
	bash tests/web/run

clean:
	rm -rf build
