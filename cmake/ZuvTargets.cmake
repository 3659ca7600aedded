# Helpers that every module, test folder, benchmark and fuzz target uses.

# zuv_library(<name> [SHARED] LIBS <libs...>)
# One library from every .cpp file of the calling folder (not sub-folders).
function(zuv_library name)
  cmake_parse_arguments(ARG "SHARED" "" "LIBS;PRIVATE_LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_SHARED)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS} PRIVATE zuv_warnings ${ARG_PRIVATE_LIBS})
endfunction()

# zuv_vectorise(<target>)
# For the numeric code that runs at every block of every detection: the
# optimised builds vectorise its element-wise loops. Each element's
# arithmetic and the order of every sum stay as written, so the results keep
# their bits.
function(zuv_vectorise name)
  if(CMAKE_BUILD_TYPE MATCHES "^Rel")
    target_compile_options(${name} PRIVATE -O3)
  endif()
endfunction()

# zuv_test_folder(<name> LIBS <libs...> [LABELS <labels...>] [GUI]
#                 [PATTERN <glob>] [SERIAL])
# One test program from every *_test.cpp (or PATTERN) of the calling folder;
# each test case becomes a ctest test labelled with the program's name. GUI
# tests carry the label "gui" so that the sanitizer run can leave them out.
# The extra labels (GUI, LABELS) are labels of the whole test folder: the test
# discovery writes a list-valued property as separate words, which breaks the
# generated call. SERIAL tests run alone, for tests that type on the shared
# virtual X server.
function(zuv_test_folder name)
  cmake_parse_arguments(ARG "GUI;SERIAL" "PATTERN" "LIBS;LABELS;EXTRA_SOURCES" ${ARGN})
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*_test.cpp")
  endif()
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_PATTERN})
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources} ${ARG_EXTRA_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gmock GTest::gtest_main zuv_warnings)
  target_compile_definitions(${name} PRIVATE
    ZUV_TEST_DATA_DIR="${PROJECT_SOURCE_DIR}/tests/data"
    ZUV_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    # Screenshots a test keeps for a person to look at (tests/support/Screenshots.h).
    ZUV_SCREENSHOT_DIR="${CMAKE_CURRENT_BINARY_DIR}/screenshots")
  set(folder_labels ${ARG_LABELS})
  if(ARG_GUI)
    list(APPEND folder_labels gui)
  endif()
  if(folder_labels)
    set_property(DIRECTORY APPEND PROPERTY LABELS ${folder_labels})
  endif()
  if(NOT ARG_SERIAL)
    set(ARG_SERIAL FALSE)
  endif()
  gtest_discover_tests(${name}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    DISCOVERY_TIMEOUT 60
    PROPERTIES LABELS ${name} TIMEOUT 300 RUN_SERIAL ${ARG_SERIAL})
  if(ARG_GUI)
    # Each widget test above runs in a process of its own; here the whole
    # program runs in one, in a shuffled order (the log names the seed), so
    # that a test that leans on what another left in the application fails.
    add_test(NAME ${name}.one_process COMMAND ${name} --gtest_shuffle WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    set_tests_properties(${name}.one_process PROPERTIES LABELS "gui;one_process" TIMEOUT 900 RUN_SERIAL ${ARG_SERIAL})
  endif()
endfunction()

# zuv_benchmark(<name> SOURCES <files...> LIBS <libs...>)
# Each program also gets a test labelled "bench" that runs it once, briefly,
# and fails when it fails, hangs or reports an error (cmake/ZuvRunBenchmark.cmake);
# its JSON results go to results/ in the build folder.
function(zuv_benchmark name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ZUV_BUILD_BENCH)
    return()
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} benchmark::benchmark zuv_warnings)
  # The program's own limit comes first, so that its output is kept.
  set(limit 600)
  add_test(NAME bench.${name}
    COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${name}>
      -DOUT=${CMAKE_CURRENT_BINARY_DIR}/results/${name}.json -DLIMIT=${limit}
      -P ${PROJECT_SOURCE_DIR}/cmake/ZuvRunBenchmark.cmake
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  math(EXPR test_limit "${limit} + 60")
  set_tests_properties(bench.${name} PROPERTIES LABELS bench TIMEOUT ${test_limit})
endfunction()

# zuv_fuzz_target(<name> SOURCES <files...> LIBS <libs...>)
# The sources define LLVMFuzzerTestOneInput. Every build gets a replay test
# that feeds each file of fuzz/corpus/<name>/ through the entry point; with
# ZUV_FUZZ the libFuzzer program fuzz_<name> is built as well.
function(zuv_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  set(corpus ${PROJECT_SOURCE_DIR}/fuzz/corpus/${name})
  add_executable(fuzz_replay_${name} ${ARG_SOURCES} ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_include_directories(fuzz_replay_${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(fuzz_replay_${name} PRIVATE ${ARG_LIBS} zuv_warnings)
  add_test(NAME fuzz_replay.${name} COMMAND fuzz_replay_${name} ${corpus})
  set_tests_properties(fuzz_replay.${name} PROPERTIES LABELS fuzz TIMEOUT 600)
  if(ZUV_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES})
    target_include_directories(fuzz_${name} PRIVATE ${PROJECT_SOURCE_DIR})
    target_link_libraries(fuzz_${name} PRIVATE ${ARG_LIBS} zuv_warnings)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  endif()
endfunction()
