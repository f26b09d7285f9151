# The WebAssembly build: emscripten's toolchain (Debian's package) plus the libraries
# scripts/web-deps built from Debian's sources into SUPERMARKET_WEB_DEPS (default build-web/deps).
# Used by `cmake --preset web`; scripts/web-deps must have run first.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _em_root
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _em_result)
if(NOT _em_result EQUAL 0 OR NOT EXISTS "${_em_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten is not installed: run scripts/setup --web")
endif()
# Node.js runs the web build's tests. Its fetch (Node 18 on) cannot load a .wasm from a file
# path, which emscripten 3.1.6's loader tries first, so it is switched off.
find_program(SUPERMARKET_NODE NAMES node nodejs)
if(SUPERMARKET_NODE)
  set(CMAKE_CROSSCOMPILING_EMULATOR "${SUPERMARKET_NODE};--no-experimental-fetch")
endif()
include("${_em_root}/cmake/Modules/Platform/Emscripten.cmake")
# Debian's emscripten optimises the JavaScript it links with acorn, which Node.js finds only there.
set(CMAKE_C_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)
set(CMAKE_CXX_LINKER_LAUNCHER "${CMAKE_COMMAND}" -E env NODE_PATH=/usr/share/nodejs)

if(NOT SUPERMARKET_WEB_DEPS)
  if(DEFINED ENV{SUPERMARKET_WEB_DEPS})
    set(SUPERMARKET_WEB_DEPS "$ENV{SUPERMARKET_WEB_DEPS}")
  else()
    get_filename_component(SUPERMARKET_WEB_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build-web/deps" ABSOLUTE)
  endif()
endif()
set(SUPERMARKET_WEB_DEPS "${SUPERMARKET_WEB_DEPS}" CACHE PATH "Where scripts/web-deps keeps the WebAssembly libraries")
# try_compile projects read the toolchain again without the cache.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES SUPERMARKET_WEB_DEPS)

# Each library is its own prefix (a link to the folder of its current build), searched before
# emscripten's sysroot, whose sdl2-config.cmake would ask for its SDL2 port.
set(_web_roots "")
foreach(lib zlib bullet recastnavigation freetype fribidi sqlite3 libsdl2 libsdl2_mixer googletest headers)
  if(NOT EXISTS "${SUPERMARKET_WEB_DEPS}/${lib}")
    message(FATAL_ERROR "${SUPERMARKET_WEB_DEPS}/${lib} is missing: run scripts/web-deps")
  endif()
  list(APPEND _web_roots "${SUPERMARKET_WEB_DEPS}/${lib}")
endforeach()
list(PREPEND CMAKE_FIND_ROOT_PATH ${_web_roots})
