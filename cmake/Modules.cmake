# The platform the build is for: each folder's desktop/ or web/ subfolder holds its backends
# for it (a GL header and context, HTTP, storage, the window), the other one is left out.
if(EMSCRIPTEN)
  set(SUPERMARKET_PLATFORM web)
else()
  set(SUPERMARKET_PLATFORM desktop)
endif()

# Each engine module and game subsystem is one static library made of every
# .cpp in its folder (and its platform subfolder), so adding a file never means editing a
# CMake list.
function(supermarket_module target dir)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${dir}/*.cpp" "${dir}/${SUPERMARKET_PLATFORM}/*.cpp")
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS} PRIVATE project_warnings)
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
  if(sources)
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  else()
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
  endif()
endfunction()

# One test executable per test file under tests/ (but the EXCEPT ones), named after folder and file
# (tests/engine/core/Ref.cpp -> test_engine_core_Ref), every case registered with
# CTest. Separate executables keep one half-written suite from blocking the others.
# A parameterised case is named by its instantiation's name generator alone
# (NO_PRETTY_VALUES): CTest would otherwise add the printed parameter, raw bytes for a
# struct without a printer, which change from build to build.
function(supermarket_tests dir)
  cmake_parse_arguments(ARG "" "" "DEPS;EXCEPT" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/${dir}/*.cpp")
  foreach(stem ${ARG_EXCEPT})
    list(FILTER sources EXCLUDE REGEX "/${stem}\\.cpp$")
  endforeach()
  foreach(source ${sources})
    get_filename_component(stem ${source} NAME_WE)
    string(REPLACE "/" "_" name "test_${dir}_${stem}")
    add_executable(${name} ${source})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock project_warnings)
    target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_compile_definitions(${name} PRIVATE
      SUPERMARKET_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
      SUPERMARKET_BINARY_DIR="${PROJECT_BINARY_DIR}")
    if(EMSCRIPTEN)
      # Run by Node.js on the machine's own files, with main's result as the exit code.
      target_link_options(${name} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1)
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES TIMEOUT 300)
  endforeach()
endfunction()
