# What keeps the build quick (docs/architecture.md, "Build speed").
#
# Unity builds: a library's files compile in batches, so the inline code and templates
# they share are compiled and optimised once per batch, not once per file. A name that two files
# of one library each define for themselves (an anonymous-namespace helper, a static constant)
# then clashes: give it a name of its own file's.
option(TB_UNITY "Unity builds of the game's libraries" ON)
# Sixteen files a batch where the code is optimised: two thirds of a batch's time went into
# optimising the templates every batch shares. The unoptimised builds keep eight.
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TB_UNITY_BATCH 8 CACHE STRING "Files per unity batch")
else()
  set(TB_UNITY_BATCH 16 CACHE STRING "Files per unity batch")
endif()
function(tb_unity target)
  if(TB_UNITY)
    set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TB_UNITY_BATCH})
  endif()
endfunction()

# Variable-location tracking took a quarter of an optimised file's compile time (GCC). Without it
# the debug information keeps line tables, types and frames (backtraces, breakpoints); only the
# locals of optimised code show as optimised out, as many did anyway.
option(TB_VAR_TRACKING "Variable locations in the debug information of optimised code" OFF)
if(NOT TB_VAR_TRACKING AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  add_compile_options($<$<CONFIG:RelWithDebInfo>:-fno-var-tracking>)
endif()

# How much debug information: "full" (the build type's -g), "lines" (line tables: file and line
# in backtraces and sanitizer reports, no types or locals) or "none". The code is the same in
# each, as are the warnings. CI (.ci/run) asks for less: it was a quarter of an optimised file's
# compile time and a seventh of a sanitized one's, and no one steps through a CI build.
set(TB_DEBUG_INFO "full" CACHE STRING "Debug information: full, lines or none")
set_property(CACHE TB_DEBUG_INFO PROPERTY STRINGS full lines none)
if(NOT TB_DEBUG_INFO MATCHES "^(full|lines|none)$")
  message(FATAL_ERROR "TB_DEBUG_INFO is full, lines or none, not '${TB_DEBUG_INFO}'")
endif()
if(NOT TB_DEBUG_INFO STREQUAL "full")
  if(TB_DEBUG_INFO STREQUAL "none")
    set(_tb_g "")
  elseif(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    set(_tb_g "-gline-tables-only")
  else()
    set(_tb_g "-g1")
  endif()
  foreach(_lang C CXX)
    foreach(_config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g( |$)" "\\1${_tb_g}\\2" CMAKE_${_lang}_FLAGS_${_config}
                           "${CMAKE_${_lang}_FLAGS_${_config}}")
    endforeach()
  endforeach()
endif()

# Precompiled headers. The standard library, glm and nlohmann/json are most of what every file
# parses (about 100,000 lines each), so they are compiled once per build instead of once per
# file; the tests add gtest and gmock. Two header sets in all: the unoptimised builds' libraries,
# tools and benchmarks reuse the one of tb_pch, every test executable the one of tb_test_pch.
# Only third-party headers go in, so an edit of our own headers never rebuilds a set.
#
# Optimised library code does without: with a precompiled header GCC 12 reports false
# -Warray-bounds errors inside libstdc++'s string (a temporary string moved into another) at -O2,
# and the unity batches already parse the headers once per eight files. Test files always
# compile at -O0 (cmake/TestTargets.cmake), where that warning does not run.
option(TB_PCH "Precompiled headers for our libraries and tests" ON)
if(CMAKE_BUILD_TYPE STREQUAL "Debug")
  set(TB_PCH_LIBRARIES ${TB_PCH})
else()
  set(TB_PCH_LIBRARIES OFF)
endif()

set(TB_PCH_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
  <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional> <set> <span>
  <sstream> <string> <string_view> <unordered_map> <utility> <vector>
  <glm/glm.hpp> <glm/gtc/matrix_transform.hpp> <nlohmann/json.hpp>)

# The set must see the flags and definitions of the targets that reuse it: what tb_warnings
# brings, and GLM_FORCE_CTOR_INIT, which tb_engine hands to everything above it.
function(_tb_pch_owner name)
  # Written only when missing: a new time stamp on each configure would recompile it.
  if(NOT EXISTS ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
    file(WRITE ${PROJECT_BINARY_DIR}/pch/${name}.cpp "// The precompiled headers of ${name}.\n")
  endif()
  add_library(${name} OBJECT ${PROJECT_BINARY_DIR}/pch/${name}.cpp)
  target_link_libraries(${name} PRIVATE tb_warnings PkgConfig::TB_PCH_GLM
                                        nlohmann_json::nlohmann_json ${ARGN})
  target_compile_definitions(${name} PRIVATE GLM_FORCE_CTOR_INIT)
endfunction()

if(TB_PCH)
  pkg_check_modules(TB_PCH_GLM REQUIRED IMPORTED_TARGET glm)
  # A target whose flags do not fit the set (a library's own definitions) compiles without it,
  # slower: that warns, never fails the build.
  target_compile_options(tb_warnings INTERFACE -Wno-error=invalid-pch)
endif()
if(TB_PCH_LIBRARIES)
  _tb_pch_owner(tb_pch)
  target_precompile_headers(tb_pch PRIVATE ${TB_PCH_HEADERS})
endif()

# A library, tool or benchmark on tb_engine: compile against the shared set.
function(tb_use_pch target)
  if(TB_PCH_LIBRARIES)
    target_precompile_headers(${target} REUSE_FROM tb_pch)
  endif()
endfunction()

# A test executable: compile against the test set (made on first use).
function(tb_use_test_pch target)
  if(NOT TB_PCH)
    return()
  endif()
  if(NOT TARGET tb_test_pch)
    find_package(GTest REQUIRED)
    _tb_pch_owner(tb_test_pch GTest::gtest GTest::gmock)
    target_precompile_headers(tb_test_pch PRIVATE ${TB_PCH_HEADERS} <gtest/gtest.h>
                                                  <gmock/gmock.h>)
    target_compile_options(tb_test_pch PRIVATE -O0)
  endif()
  target_precompile_headers(${target} REUSE_FROM tb_test_pch)
endfunction()

# The library files that draw pixels, decode pictures and parse JSON: in the sanitizer build the
# unit tests spent most of their time in them at -O0 (std::min and vector iterators as calls).
# These compile at -O1 there, still instrumented: AddressSanitizer and UBSan check them as before,
# only their stepping in a debugger suffers. Each costs more to compile so (no precompiled
# headers, no batch): a file is listed only where the tests gain more than that (engine/Render.cpp
# did not; Physics, Transform, Camera, UI and ViewFit, where bot-played rounds spend their time
# in glm's operators, halve such a round's). Paths are relative to the project; src/ files
# belong to the src folder's libraries, the others to their own folder's target.
option(TB_OPTIMISE_HOT_FILES "Compile the heavy pixel and parsing files at -O1 in Debug builds" OFF)
set(TB_HOT_FILES
  src/content/CardTemplates.cpp src/content/ImageFiles.cpp src/content/ProceduralArt.cpp
  src/content/PaintedArt.cpp src/content/RewardArt.cpp src/engine/Engine.cpp
  src/engine/MathTypes.cpp src/engine/Physics.cpp src/engine/Transform.cpp src/engine/Camera.cpp
  src/engine/UI.cpp src/content/ViewFit.cpp
  src/catalogue/GameDataJson.cpp tools/tollivar-save/main.cpp)
# Called once the whole project is read.
function(tb_optimise_hot_files)
  if(NOT TB_OPTIMISE_HOT_FILES OR NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    return()
  endif()
  foreach(f ${TB_HOT_FILES})
    set(_path ${PROJECT_SOURCE_DIR}/${f})
    if(NOT EXISTS ${_path})
      continue()
    endif()
    if(f MATCHES "^src/")
      set(_dir ${PROJECT_SOURCE_DIR}/src)
    else()
      get_filename_component(_dir ${_path} DIRECTORY)
    endif()
    set_source_files_properties(${_path} DIRECTORY ${_dir} PROPERTIES COMPILE_OPTIONS -O1
      SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON)
  endforeach()
endfunction()
