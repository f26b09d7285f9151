# The WebAssembly build's libraries, under the same target names the desktop build links, so the
# engine's CMake lists stay one. cmake/WebToolchain.cmake put scripts/web-deps' prefixes on the
# find path; the header-only libraries come from the cache's headers/ links to Debian's copies.
set(_deps "${SUPERMARKET_WEB_DEPS}")

# No threads on the web build: the page is not cross-origin isolated, so no SharedArrayBuffer.
add_library(Threads::Threads INTERFACE IMPORTED)

find_package(SQLite3 REQUIRED)
find_package(Bullet REQUIRED)
find_package(Freetype REQUIRED)
find_package(ZLIB REQUIRED)
# Ours, never the sysroot's stand-in config that asks for emscripten's SDL2 port (a download).
find_package(SDL2 REQUIRED CONFIG PATHS "${_deps}/libsdl2/lib/cmake/SDL2" NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)
find_package(SDL2_mixer REQUIRED CONFIG PATHS "${_deps}/libsdl2_mixer/lib/cmake/SDL2_mixer"
  NO_DEFAULT_PATH NO_CMAKE_FIND_ROOT_PATH)

foreach(target glm::glm nlohmann_json::nlohmann_json)
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${_deps}/headers/include")
endforeach()

find_library(FRIBIDI_LIBRARY fribidi REQUIRED)
find_path(FRIBIDI_INCLUDE_DIR fribidi/fribidi.h REQUIRED)
add_library(PkgConfig::FRIBIDI STATIC IMPORTED)
set_target_properties(PkgConfig::FRIBIDI PROPERTIES IMPORTED_LOCATION "${FRIBIDI_LIBRARY}"
  INTERFACE_INCLUDE_DIRECTORIES "${FRIBIDI_INCLUDE_DIR}")

add_library(PkgConfig::SDL2_MIXER INTERFACE IMPORTED)
set_target_properties(PkgConfig::SDL2_MIXER PROPERTIES INTERFACE_LINK_LIBRARIES SDL2_mixer::SDL2_mixer-static)

# The desktop links Recast, Detour and DetourCrowd by name from the system's library folder.
find_path(RECAST_INCLUDE_DIR recastnavigation/Recast.h REQUIRED)
foreach(lib Recast Detour DetourCrowd)
  find_library(${lib}_LIBRARY ${lib} REQUIRED)
  add_library(${lib} STATIC IMPORTED)
  set_target_properties(${lib} PROPERTIES IMPORTED_LOCATION "${${lib}_LIBRARY}"
    INTERFACE_INCLUDE_DIRECTORIES "${RECAST_INCLUDE_DIR}")
endforeach()

# The browser does these jobs: HTTP through fetch (-sFETCH), OpenGL ES 3.0 as WebGL 2.
set(SUPERMARKET_HTTP_LIBS "")
set(SUPERMARKET_GL_LIBS "")

# -fexceptions: the engine catches its own exceptions (bad JSON, bad saves); emscripten's default
# only aborts. No -mtail-call (Chrome 112, Firefox 121, Safari 18.2 on): without it a Task hands
# over through the engine's resume loop instead of symmetric transfer (engine/core/Task.hpp), so
# every browser with WebGL 2 runs the game. -sUSE_SDL=0: emscripten otherwise puts its built-in
# SDL 1.2 headers (SDL.h, SDL_mixer.h...) on the include path ahead of SDL2's.
add_compile_options(-fexceptions -sUSE_SDL=0)
add_link_options(-fexceptions -sUSE_SDL=0 -sALLOW_MEMORY_GROWTH=1 -sMIN_WEBGL_VERSION=2
  -sMAX_WEBGL_VERSION=2 -sFETCH=1 -sFETCH_SUPPORT_INDEXEDDB=0)
# SDL2's audio calls these JavaScript helpers, which emscripten adds only for its own SDL2 port;
# the site's storage.js sets the environment (ENV) before main. Their names start with '$', which
# no shell line keeps, so they go through a file.
file(WRITE "${CMAKE_BINARY_DIR}/js-helpers.txt" "$autoResumeAudioContext\n$dynCall\n$ENV\n")
add_link_options("-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/js-helpers.txt")
