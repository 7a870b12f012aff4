# Convenience wrapper around the CMake presets.
.PHONY: all play test bench clean
all:
	cmake --preset default >/dev/null && cmake --build --preset default -j$$(nproc)
play: all
	build/vantorel
test: all
	ctest --preset default -j$$(nproc)
bench:
	./setup bench
clean:
	rm -rf build build-debug build-release
