# Gives how ctest runs the tests: tavlio_test (one test executable per source layer, run as a few
# shards), the cost table that orders them, their labels, and the tests' sound server's folder.
#
#   tavlio_test(<name> <folder> [QT|GUI] [SOUND] [ISOLATED] [SHARDS <n>]
#               [LINKS <items>...] [EXCLUDE <subfolder>...])
#
# Labels select tests: `ctest -L gui` (a QGuiApplication or the app, offscreen), `-L sound` (the
# private sound server), `-L whole_feed` (the 2,500-lesson demo feed), `-LE whole_feed` the rest.
include(GoogleTest)
find_package(Qt6 REQUIRED COMPONENTS Test)

# A private PulseAudio server with a null sink as the default output, for the tests that play
# real audio: started before them and stopped by its pid after them (tests/CMakeLists.txt).
set(TAVLIO_SOUND_DIR ${PROJECT_BINARY_DIR}/sound)
# Its socket's path may hold no blank (a client splits its list of servers at blanks) and no more
# than a socket's 107 bytes: a build tree whose path breaks either keeps the folder under /tmp,
# named after the tree.
string(LENGTH "${TAVLIO_SOUND_DIR}/native" _sound_socket_length)
if(TAVLIO_SOUND_DIR MATCHES "[ \t]" OR _sound_socket_length GREATER 100)
  string(MD5 _sound_tree "${PROJECT_BINARY_DIR}")
  string(SUBSTRING "${_sound_tree}" 0 16 _sound_tree)
  set(TAVLIO_SOUND_DIR /tmp/tavlio-sound-${_sound_tree})
endif()

# ctest starts the costliest tests first; a fresh tree has no timings of its own, so without
# costs the long ones could start last and end the run alone. Seconds a test takes when the whole
# suite runs on 8 cores: for an executable, each of its shards. A name with "/" is one test of an
# executable that runs in a process of its own, which the shards leave out: each test over the
# whole demo feed takes about half as long as a shard. A renamed test fails its entry here ("0
# tests ran"). Tests not named cost 0, and start last.
set(_costs
  mac_tests                                                                                 24
  services_tests                                                                            24
  main_road                                                                                 17
  bench_shelves                                                                             14
  mac_tests/ShelvesOverTheDemoTest.TheThreeShelvesAreListsOfTheFeedsLessons                 13
  mac_tests/ShelvesScreenTest.TheFullShelvesBuildOnlyTheCardsInViewAndOpenTheCompletions    13
  installed_desktop_app                                                                     12
  api_tests                                                                                 12
  service_scope                                                                             10
  service_double_tests                                                                       9
  models_tests                                                                               7
  bench_audio_latency                                                                       10
  bench_completions_memory                                                                   5
  window_tests                                                                               5
  app_preview                                                                                4
  bench_pipeline                                                                             3
  bench_decode                                                                               3
  integrations_tests                                                                         3
  app_smoke                                                                                  3
  bench_feed_memory                                                                          1
  demo_port_taken                                                                            1
  bench_record_sizes                                                                         1)
while(_costs)
  list(POP_FRONT _costs _test _seconds)
  set(TAVLIO_TEST_COST_${_test} ${_seconds})
  if(_test MATCHES "^([^/]+)/(.+)$")
    list(APPEND TAVLIO_WHOLE_FEED_TESTS_${CMAKE_MATCH_1} ${CMAKE_MATCH_2})
  endif()
endwhile()

# Gives each test of the calling folder its cost from the table: by its name, else by its
# executable's (the name before "/"). Call it at the end of a folder that adds tests.
function(tavlio_test_costs)
  get_property(_tests DIRECTORY PROPERTY TESTS)
  foreach(_test IN LISTS _tests)
    string(REGEX REPLACE "/.*$" "" _executable "${_test}")
    if(DEFINED TAVLIO_TEST_COST_${_test})
      set_tests_properties(${_test} PROPERTIES COST ${TAVLIO_TEST_COST_${_test}})
    elseif(DEFINED TAVLIO_TEST_COST_${_executable})
      set_tests_properties(${_test} PROPERTIES COST ${TAVLIO_TEST_COST_${_executable}})
    endif()
  endforeach()
endfunction()

# Files are picked up by glob like the libraries'. Layers on the Qt event loop (QT) use
# tests/support/QtTestMain.cpp, which starts a QCoreApplication; GUI tests (images, fonts,
# windows) get a QGuiApplication from tests/support/QtGuiTestMain.cpp. ctest runs an executable
# as SHARDS processes (default 2), each a shard of its tests: starting a sanitized test binary
# costs more than most of its tests. ISOLATED executables, whose tests leave process-wide state
# behind (the application's shared services), run each test in a process of its own. SOUND
# executables play real audio through the sound server. A source named *.codable.cpp holds a
# test's own record codings and compiles alone (see Codec/RecordCoding.hpp).
function(tavlio_test name dir)
  cmake_parse_arguments(ARG "QT;GUI;ISOLATED;SOUND" "SHARDS" "LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  # A subfolder that is a library of its own has an executable of its own, too.
  foreach(_excluded IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "/${dir}/${_excluded}/")
  endforeach()
  if(NOT _sources)
    return()
  endif()
  set(_labels "")
  if(ARG_GUI)
    list(APPEND _sources ${PROJECT_SOURCE_DIR}/tests/support/QtGuiTestMain.cpp)
    list(APPEND _labels gui)
  elseif(ARG_QT)
    list(APPEND _sources ${PROJECT_SOURCE_DIR}/tests/support/QtTestMain.cpp)
  else()
    list(APPEND ARG_LINKS GTest::gtest_main)
  endif()
  set(_codings ${_sources})
  list(FILTER _codings INCLUDE REGEX "\\.codable\\.cpp$")
  if(_codings)
    set_source_files_properties(${_codings} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE tavlio_flags ${ARG_LINKS} GTest::gtest GTest::gmock)
  target_compile_definitions(${name} PRIVATE TAVLIO_FIXTURES_DIR="${PROJECT_SOURCE_DIR}/tests/fixtures"
                                             TAVLIO_GENERATED_FIXTURES_DIR="${TAVLIO_GENERATED_FIXTURES_DIR}"
                                             TAVLIO_SMALL_FIXTURES_DIR="${TAVLIO_SMALL_FIXTURES_DIR}"
    TAVLIO_ARTIFACTS_DIR="${PROJECT_BINARY_DIR}/artifacts")
  set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
  # Secrets stay in memory, chosen explicitly; the generated fixtures are written before any
  # test runs (a ctest fixture), not before any test compiles.
  set(_environment "QT_QPA_PLATFORM=offscreen")
  set(_modification "TAVLIO_SECRET_STORE=set:memory")
  set(_fixtures generated_fixtures)
  if(ARG_SOUND)
    list(APPEND _environment "PULSE_SERVER=unix:${TAVLIO_SOUND_DIR}/native"
                             "PULSE_CLIENTCONFIG=${TAVLIO_SOUND_DIR}/client.conf")
    list(APPEND _fixtures sound_server)
    list(APPEND _labels sound)
  endif()
  if(ARG_ISOLATED)
    # The tests are known only once the executable is built, so their cost and labels go with
    # the discovery. One variable per property: gtest_discover_tests splits a list value, which
    # set only the first variable of "A=1;B=2".
    set(_cost 0)
    if(DEFINED TAVLIO_TEST_COST_${name})
      set(_cost ${TAVLIO_TEST_COST_${name}})
    endif()
    set(_properties ENVIRONMENT "${_environment}" ENVIRONMENT_MODIFICATION "${_modification}"
                    FIXTURES_REQUIRED generated_fixtures COST ${_cost})
    if(_labels)
      list(APPEND _properties LABELS "${_labels}")
    endif()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${_properties})
    return()
  endif()
  if(NOT ARG_SHARDS)
    set(ARG_SHARDS 2)
  endif()
  # A shard, or a test alone, is judged by its tests, not by its exit code alone: a filter that
  # matched nothing (a test renamed under its entry in the cost table) must not pass.
  set(_verdict "\\[  FAILED  \\]|0 tests from 0 test suites ran")
  set(_shard_arguments)
  if(TAVLIO_WHOLE_FEED_TESTS_${name})
    set(_alone_labels ${_labels} whole_feed)
    foreach(_test IN LISTS TAVLIO_WHOLE_FEED_TESTS_${name})
      add_test(NAME ${name}/${_test} COMMAND ${name} --gtest_filter=${_test})
      set_tests_properties(${name}/${_test} PROPERTIES ENVIRONMENT "${_environment}"
        ENVIRONMENT_MODIFICATION "${_modification}" FIXTURES_REQUIRED "${_fixtures}"
        FAIL_REGULAR_EXPRESSION "${_verdict}" LABELS "${_alone_labels}")
    endforeach()
    list(JOIN TAVLIO_WHOLE_FEED_TESTS_${name} ":" _alone)
    set(_shard_arguments --gtest_filter=-${_alone})
  endif()
  math(EXPR _last "${ARG_SHARDS} - 1")
  foreach(_shard RANGE ${_last})
    add_test(NAME ${name}/${_shard} COMMAND ${name} ${_shard_arguments})
    set_tests_properties(${name}/${_shard} PROPERTIES
      ENVIRONMENT "${_environment};GTEST_TOTAL_SHARDS=${ARG_SHARDS};GTEST_SHARD_INDEX=${_shard}"
      ENVIRONMENT_MODIFICATION "${_modification}"
      FIXTURES_REQUIRED "${_fixtures}"
      FAIL_REGULAR_EXPRESSION "${_verdict}")
    if(_labels)
      set_tests_properties(${name}/${_shard} PROPERTIES LABELS "${_labels}")
    endif()
  endforeach()
endfunction()
