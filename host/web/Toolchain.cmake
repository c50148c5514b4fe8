# The browser build: Debian's emscripten for wasm32, linking the C libraries scripts/web-deps.sh built from
# Debian's source packages. Used by scripts/web.sh:
#   cmake -S . -B build-web/game -DCMAKE_TOOLCHAIN_FILE=host/web/Toolchain.cmake -DFIZZLARK_WEB_DEPS=...
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

get_filename_component(_fizzlark_root "${CMAKE_CURRENT_LIST_DIR}/../.." ABSOLUTE)
set(FIZZLARK_WEB_DEPS "${_fizzlark_root}/build-web/deps/prefix" CACHE PATH "wasm32 libraries from web-deps.sh")
list(APPEND CMAKE_FIND_ROOT_PATH "${FIZZLARK_WEB_DEPS}")
list(APPEND CMAKE_PREFIX_PATH "${FIZZLARK_WEB_DEPS}")
# Only the libraries built for wasm32 are seen, never the machine's own.
set(ENV{PKG_CONFIG_LIBDIR} "${FIZZLARK_WEB_DEPS}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")

# The assets are built by the machine's own build (their tools run here); the page packs them.
set(FIZZLARK_ASSETS OFF CACHE BOOL "" FORCE)
set(FIZZLARK_BENCH OFF CACHE BOOL "" FORCE)
# The few suites built for wasm32 (host/web/CMakeLists.txt) only when asked for (scripts/web-test.sh).
set(FIZZLARK_TESTS OFF CACHE BOOL "Build the test suites for wasm32")
