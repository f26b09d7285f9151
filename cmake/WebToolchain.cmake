# The WebAssembly build: emscripten's toolchain (Debian's package) plus the libraries
# scripts/web-deps built from Debian's sources into SUPERMARKET_WEB_DEPS (default build-web/deps).
# Used by `cmake --preset web`; scripts/web-deps must have run first.
execute_process(COMMAND em-config EMSCRIPTEN_ROOT OUTPUT_VARIABLE _em_root
                OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE _em_result)
if(NOT _em_result EQUAL 0 OR NOT EXISTS "${_em_root}/cmake/Modules/Platform/Emscripten.cmake")
  message(FATAL_ERROR "emscripten is not installed: run scripts/setup --web")
endif()
include("${_em_root}/cmake/Modules/Platform/Emscripten.cmake")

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
foreach(lib zlib bullet recastnavigation freetype fribidi sqlite3 libsdl2 libsdl2_mixer headers)
  if(NOT EXISTS "${SUPERMARKET_WEB_DEPS}/${lib}")
    message(FATAL_ERROR "${SUPERMARKET_WEB_DEPS}/${lib} is missing: run scripts/web-deps")
  endif()
  list(APPEND _web_roots "${SUPERMARKET_WEB_DEPS}/${lib}")
endforeach()
list(PREPEND CMAKE_FIND_ROOT_PATH ${_web_roots})
