# The two commands a newcomer needs: `make run` and `make test`. Both install what is missing
# first (scripts/install-deps), then build with CMake and Ninja in build/.

BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_ARGS ?=
CAPTURE ?=

.PHONY: all deps configure build test run run-services run-game record-game play bench fuzz fuzz-network clean

all: build

deps:
	@scripts/install-deps

$(BUILD_DIR)/build.ninja:
	@scripts/install-deps
	cmake -S . -B $(BUILD_DIR) -G Ninja $(CMAKE_ARGS)

configure: $(BUILD_DIR)/build.ninja

# The benchmarks are built too (never run) so that they cannot fall behind the code they measure.
build: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS)
	cmake --build $(BUILD_DIR) -j $(JOBS) --target benchmarks

test: build
	cd $(BUILD_DIR) && ctest --output-on-failure -j $(JOBS) --timeout 600

# `make run` plays the survival level headless (seeded, on the virtual clock) with the recorded
# battle's taps: the squad clears four rounds, the area transition runs (the barrier opens at
# 105 s), the first area's newcomer joins, the squad walks into the turrets' range (their fire
# from 116 s) and falls (the defeat banner at 143 s), and the Retry button on the results (from
# 151 s) starts the level again (173 s of game time). `make run CAPTURE=DIR`
# also writes one frame a second of it to DIR as PNG.
RUN_FRAMES = 5200
RUN_CAPTURED = $(shell seq -s, 30 30 $(RUN_FRAMES))
RUN_PLAY = $(BUILD_DIR)/bin/korva-player --headless --bundle $(BUILD_DIR)/levels/survival --frames $(RUN_FRAMES) \
	--virtual-time --seed 7 --touch-script content/survival/battle.touch --profile content/survival/battle.profile
run: build
ifeq ($(CAPTURE),)
	$(RUN_PLAY)
else
	$(RUN_PLAY) --capture $(CAPTURE) --capture-frames $(RUN_CAPTURED)
endif

# `make run-services` plays the pull-tab sample against the local services server, started from
# the sample's news feed with its 120 s lifetime and stopped after the play (scripts/run-services):
# the frames it captures, in $(BUILD_DIR)/run-services/frames, show the pull tab over the game.
run-services: build
	/usr/bin/python3 scripts/run-services $(BUILD_DIR)

# `make run-game` plays the whole game headless with its checked-in touch script, from a seeded
# save through the title, the level list, the barracks and the first mission to the next barracks
# (the frames it keeps and their contact sheet are in $(BUILD_DIR)/whole-game); `make record-game`
# records that touch script again, e.g. after the screens' layout changed.
WHOLE_GAME = sh managed/tests/GameTests/WholeGame/run_whole_game.sh
WHOLE_GAME_TOOLS = $(BUILD_DIR)/bin/korva-player $(BUILD_DIR)/bin/korva-testhost $(BUILD_DIR)/bin/korva-mkdata \
	$(CURDIR)/$(BUILD_DIR)/managed /usr/bin/python3 $(CURDIR)
run-game: build
	KORVA_HOME=$(CURDIR)/$(BUILD_DIR)/whole-game/home $(WHOLE_GAME) replay $(CURDIR)/$(BUILD_DIR)/whole-game $(WHOLE_GAME_TOOLS)
record-game: build
	$(WHOLE_GAME) record $(CURDIR)/$(BUILD_DIR)/whole-game-record $(WHOLE_GAME_TOOLS)

# `make play` plays the whole game in a desktop window, from the boot scene, with the player's own
# save folder (~/.local/share/korva; KORVA_HOME names another): the mouse is the finger (the right
# button pinches), closing the window quits and saves. Needs a display (DISPLAY). It builds only
# the player and the game's bundle (build/levels/game, made again only when its sources changed),
# so that with nothing changed the game starts at once. PLAY_ARGS go to the player
# (`make play PLAY_ARGS="--profile FILE"`; CI's "--frames N" quits after N frames).
PLAY_ARGS ?=
play: deps configure
	cmake --build $(BUILD_DIR) -j $(JOBS) --target korva-player game_data
	scripts/play $(BUILD_DIR) $(PLAY_ARGS)

# A whole run also plays the campaign in a window, which takes the test host, the managed tests
# and the game's data: everything is built, as for the tests (built only the benchmarks, a fresh
# checkout left the window play out and its goal unmeasured).
bench: build
	scripts/run-benchmarks $(BUILD_DIR)

# A fuzz target, built with clang's libFuzzer, ASan and UBSan in its own build folder; runs
# FUZZ_SECONDS on FUZZ_JOBS processes (see tools/fuzz/run-fuzz). FUZZ_TARGET picks it: "data"
# (the whole data folder, the default) or one reader of tools/fuzz/CMakeLists.txt (texture,
# shader, png, mesh, font, particles, ...). The sample bundle is written by that folder's
# korva-mkdata, a sanitizer build that would fail at exit on the runtime's own leaks.
FUZZ_DIR ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_JOBS ?= 1
FUZZ_TARGET ?= data
fuzz: deps
	@test -f $(FUZZ_DIR)/build.ninja || CC=clang-16 CXX=clang++-16 cmake -S . -B $(FUZZ_DIR) -G Ninja -DKORVA_SANITIZE=fuzzer
	ASAN_OPTIONS=detect_leaks=0 cmake --build $(FUZZ_DIR) -j $(JOBS) --target korva-fuzz-$(FUZZ_TARGET) \
	  sample_data
	tools/fuzz/run-fuzz $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS) $(FUZZ_TARGET)

# The network message readers' fuzz target, in the same build folder.
fuzz-network: deps
	@test -f $(FUZZ_DIR)/build.ninja || CC=clang-16 CXX=clang++-16 cmake -S . -B $(FUZZ_DIR) -G Ninja -DKORVA_SANITIZE=fuzzer
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target korva-fuzz-network
	tools/fuzz/run-fuzz-network $(FUZZ_DIR) $(FUZZ_SECONDS) $(FUZZ_JOBS)

clean:
	rm -rf $(BUILD_DIR)
