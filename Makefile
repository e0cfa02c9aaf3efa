# Thin front door: set-up, build, play the demo, run the tests.
PRESET ?= dev
GAME ?= demo

.PHONY: deps build play test
deps:
	@bash deps/install.sh

build: deps
	cmake --preset $(PRESET) >/dev/null
	cmake --build --preset $(PRESET)

play: build
	./build/$(PRESET)/mivo $(GAME)

test: build
	ctest --preset $(PRESET)
