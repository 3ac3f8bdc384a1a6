# Once the whole project is read: every test executable under tests/ (one linking gtest) gets the
# tests' precompiled headers, -O0 and unity batches (cmake/BuildSpeed.cmake), and the unit ones
# (not integration, not e2e) join tb_unit_tests, the target the asan preset builds. A folder's own
# tests/*/CMakeLists.txt needs nothing for these.
#
# -O0: the code under test is built as the preset says (the libraries); optimising the test
# files themselves, mostly gtest macros and setup, took half the compile time of the default
# build's tests and bought nothing.

# Test files (under tests/) with a helper of the same name as another file's of their
# executable: compiled alone rather than in a unity batch.
set(TB_TESTS_OUTSIDE_UNITY
  cards/test_checker.cpp catalogue/test_items.cpp engine/test_pathfollower.cpp
  platform/test_card_table_offscreen.cpp platform/test_round_over_offscreen.cpp
  platform/test_showcase.cpp round/test_settlement.cpp)

# Test files that do heavy work in their own code (decoding and measuring every sound clip,
# flipping every bit of a save): these compile at -O1, at -O0 they ran 4-8 times longer.
set(TB_TESTS_OPTIMISED
  catalogue/test_nrbf.cpp platform/test_sound_clips.cpp soundrun/test_recorded_run.cpp)

function(tb_finish_tests)
  add_custom_target(tb_unit_tests)
  set(_dirs ${PROJECT_SOURCE_DIR}/tests)
  while(_dirs)
    list(POP_FRONT _dirs _d)
    get_property(_sub DIRECTORY ${_d} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_targets DIRECTORY ${_d} PROPERTY BUILDSYSTEM_TARGETS)
    foreach(t ${_targets})
      get_target_property(_type ${t} TYPE)
      get_target_property(_libs ${t} LINK_LIBRARIES)
      if(NOT _type STREQUAL "EXECUTABLE" OR NOT "GTest::gtest" IN_LIST _libs)
        continue()
      endif()
      target_compile_options(${t} PRIVATE -O0)
      tb_use_test_pch(${t})
      tb_unity(${t})
      get_target_property(_src ${t} SOURCES)
      foreach(f ${_src})
        file(RELATIVE_PATH _rel ${PROJECT_SOURCE_DIR}/tests ${f})
        if(_rel IN_LIST TB_TESTS_OUTSIDE_UNITY)
          set_source_files_properties(${f} TARGET_DIRECTORY ${t}
                                      PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
        # -O1 in the optimised build too: the same run time as at -O2 for a third less compile
        # time (test_nrbf.cpp 36 -> 23 s). In the sanitizer build as its heavy library files.
        if(_rel IN_LIST TB_TESTS_OPTIMISED AND
           (NOT CMAKE_BUILD_TYPE STREQUAL "Debug" OR TB_OPTIMISE_HOT_FILES))
          set_source_files_properties(${f} TARGET_DIRECTORY ${t}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON SKIP_PRECOMPILE_HEADERS ON COMPILE_OPTIONS -O1)
        endif()
      endforeach()
      # An executable without a label of its own (tests/server) carries unit tests.
      get_target_property(_label ${t} TB_TEST_LABEL)
      if(NOT _label OR _label STREQUAL "unit")
        add_dependencies(tb_unit_tests ${t})
      endif()
    endforeach()
  endwhile()
endfunction()
