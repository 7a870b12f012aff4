# The browser build's libraries: SDL2, SDL2_ttf, FreeType, Box2D and SQLite come
# from the prefix scripts/web/deps.sh builds with emcc (VT_WEB_PREFIX); OpenAL,
# fetch and IDBFS come with emscripten; nlohmann/json is header-only.
if(NOT VT_WEB_PREFIX)
  execute_process(COMMAND ${CMAKE_SOURCE_DIR}/scripts/web/deps.sh OUTPUT_VARIABLE VT_WEB_PREFIX
                  OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  set(VT_WEB_PREFIX "${VT_WEB_PREFIX}" CACHE PATH "emcc-built libraries for the browser build")
endif()
list(PREPEND CMAKE_FIND_ROOT_PATH "${VT_WEB_PREFIX}")
list(PREPEND CMAKE_PREFIX_PATH "${VT_WEB_PREFIX}")

# The JSON headers, copied out of the system include folder (which must stay out of a wasm build).
find_path(VT_JSON_HEADER nlohmann/json.hpp PATHS /usr/include NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
file(COPY "${VT_JSON_HEADER}/nlohmann" DESTINATION "${CMAKE_BINARY_DIR}/web-include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${CMAKE_BINARY_DIR}/web-include")

set(SQLite3_INCLUDE_DIR "${VT_WEB_PREFIX}/include" CACHE PATH "")
set(SQLite3_LIBRARY "${VT_WEB_PREFIX}/lib/libsqlite3.a" CACHE FILEPATH "")

# pkg-config sees the prefix only (the machine's own packages are not for wasm).
set(ENV{PKG_CONFIG_LIBDIR} "${VT_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_PATH} "")
