# One place for compiler flags so every target of the project is built the same way.
add_library(tavlio_flags INTERFACE)
target_compile_options(tavlio_flags INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  # GCC 12 reports false "maybe uninitialized" warnings inside simdjson once inlined at -O2, and
  # false -Wrestrict, -Warray-bounds and -Wstringop-overflow warnings on std::string
  # concatenation ("/" + text) at -O2 (GCC bugs 105329, 105651 and kin). The Debug build, which
  # CI runs, keeps all four.
  "$<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized;-Wno-restrict;-Wno-array-bounds;-Wno-stringop-overflow>")
if(TAVLIO_WERROR)
  target_compile_options(tavlio_flags INTERFACE -Werror)
endif()
if(TAVLIO_SANITIZE)
  # Line tables are all a sanitizer report needs to name file and line; full debug information
  # made every object, link and test start several times heavier.
  # A target whose TAVLIO_UNINSTRUMENTED property is true (tavlio_uninstrumented) is left out of
  # the instrumentation and only links the runtimes.
  set(_uninstrumented "$<BOOL:$<TARGET_PROPERTY:TAVLIO_UNINSTRUMENTED>>")
  set(_instrumented "$<NOT:${_uninstrumented}>")
  set(_harness "$<BOOL:$<TARGET_PROPERTY:TAVLIO_HARNESS>>")
  target_compile_options(tavlio_flags INTERFACE "$<${_instrumented}:-fsanitize=address,undefined>"
    -fno-omit-frame-pointer "$<${_instrumented}:-fno-sanitize-recover=undefined>" -g1)
  # The harnesses (tests, the fuzz target's replay and the service double: TAVLIO_HARNESS, set by
  # tavlio_harness) leave out three of UndefinedBehaviorSanitizer's checks in their own code:
  # null, alignment and vptr instrument every pointer use and every member access of a
  # polymorphic class, which adds about three quarters to the cost of a test source over Qt and
  # the coroutines. They also leave out AddressSanitizer's use-after-scope poisoning of their own
  # locals: a test body's many short-lived temporaries (strings, Qt values, matchers) made a batch
  # of tests compile up to 40% longer (the shell's), 5-10% for most others.
  # Everything under src/ keeps all of them, AddressSanitizer covers the harnesses' heap and the
  # bounds of their stack, and a null dereference there still stops the test with a report.
  target_compile_options(tavlio_flags INTERFACE
    "$<$<AND:${_instrumented},${_harness}>:-fno-sanitize=null,alignment,vptr;-fno-sanitize-address-use-after-scope>")
  target_link_options(tavlio_flags INTERFACE -fsanitize=address,undefined)
  # The test, benchmark and fixture executables link at a fixed address: as position-independent
  # executables, mac_tests alone carried 2.7 million relative relocations (66 MB), which the
  # loader applied at each of its many starts, 0.25 s of processor each. The program itself
  # stays position-independent.
  target_link_options(tavlio_flags INTERFACE
    "$<$<AND:$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>,$<OR:${_harness},${_uninstrumented}>>:-no-pie>")
endif()

# The tools that write fixtures at build time run instrumented record code in a sanitizer build;
# without the allocator's quarantine, fill and leak check, which a data tool does not need, they
# take a third less time. The tests keep them all. Used as `cmake -E env ${TAVLIO_TOOL_ENV} tool`.
set(TAVLIO_TOOL_ENV "")
if(TAVLIO_SANITIZE)
  set(TAVLIO_TOOL_ENV
      "ASAN_OPTIONS=detect_leaks=0:max_malloc_fill_size=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0")
endif()

# Test tooling that makes data rather than code under test (the fixture generator) compiles
# without the sanitizers' instrumentation, which costs it about 40% of its compile time; the
# libraries it links stay instrumented.
function(tavlio_uninstrumented)
  set_target_properties(${ARGN} PROPERTIES TAVLIO_UNINSTRUMENTED ON)
endfunction()

# Marks the test and benchmark harnesses (see the sanitizer flags above).
function(tavlio_harness)
  set_target_properties(${ARGN} PROPERTIES TAVLIO_HARNESS ON)
endfunction()

# LLVM's linker when the machine has it: it links the large test executables several times
# faster than the BFD linker.
find_program(TAVLIO_LLD ld.lld)
if(TAVLIO_LLD)
  target_link_options(tavlio_flags INTERFACE -fuse-ld=lld)
endif()

# Ninja runs a target's custom commands only once every target it depends on is built, and
# compiles none of its sources, nor those of the targets that link it, before they have run. So a
# generator that reads only its own inputs waited for every library its target links: the record
# codings for the codec's library, and each QML module's Qt tools for the libraries and modules
# before it, so that the modules compiled one after another. When two targets of one folder claim
# a command, CMake orders it after what both depend on and no more; the target made here claims
# OUTPUTS and depends on ONLY, so those commands run as soon as their inputs exist. (Were CMake to
# order such a command after everything instead, the build would only be slower, never wrong.)
# Call it in the folder that adds the commands.
function(tavlio_generate_early name)
  cmake_parse_arguments(ARG "" "" "OUTPUTS;ONLY" ${ARGN})
  add_custom_target(${name} DEPENDS ${ARG_OUTPUTS})
  foreach(_dependency IN LISTS ARG_ONLY)
    add_dependencies(${name} ${_dependency})
  endforeach()
endfunction()

# Each source folder is one static library; files are picked up by glob so that adding a
# record family never means touching a shared list.
function(tavlio_library name dir)
  cmake_parse_arguments(ARG "CODABLE;MOC;UNITY" "" "LINKS;PUBLIC_LINKS;EXCLUDE;PCH" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  foreach(_excluded IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "/${_excluded}/")
  endforeach()
  list(FILTER _sources EXCLUDE REGEX "\\.hpp\\.in$")
  set(_has_cpp ${_sources})
  list(FILTER _has_cpp INCLUDE REGEX "\\.cpp$")
  if(NOT _has_cpp)
    # A layer without sources yet still links, so the layers above it can be declared now.
    file(WRITE ${PROJECT_BINARY_DIR}/empty/${name}.cpp "// ${name} has no sources yet\n")
    list(APPEND _sources ${PROJECT_BINARY_DIR}/empty/${name}.cpp)
  endif()
  if(ARG_CODABLE)
    # The records' codings are instantiated once, in sources generated from the headers that
    # describe them: one source for each batch of a subsystem's headers. The generated
    # <Folder>/RecordCodings.hpp declares them all, so each source compiles only its own batch.
    set(_headers ${_sources})
    list(FILTER _headers INCLUDE REGEX "\\.hpp$")
    get_filename_component(_root ${dir} ABSOLUTE)
    get_filename_component(_dir_name ${dir} NAME)
    set(_out_dir ${PROJECT_BINARY_DIR}/generated/${_dir_name})
    set(_entries "")
    set(_outputs ${_out_dir}/RecordCodings.hpp ${_out_dir}/RecordList.inc)
    set(_count 0)
    set(_previous_group "")
    foreach(_header IN LISTS _headers)
      file(RELATIVE_PATH _relative ${_root} ${_header})
      # Headers of a subsystem's folder batch together; those at the top of the library, too.
      set(_group top)
      if(_relative MATCHES "/")
        string(REGEX REPLACE "/.*$" "" _group "${_relative}")
      endif()
      if(NOT _group STREQUAL _previous_group)
        set(_count 0)
        set(_previous_group ${_group})
      endif()
      math(EXPR _batch "${_count} / ${TAVLIO_CODABLE_BATCH}")
      math(EXPR _count "${_count} + 1")
      list(APPEND _entries "${_group}_${_batch}|${_header}")
      list(APPEND _outputs ${_out_dir}/${_group}_${_batch}.codable.cpp)
    endforeach()
    list(REMOVE_DUPLICATES _outputs)
    list(JOIN _entries "\n" _list_text)
    file(CONFIGURE OUTPUT ${_out_dir}/codable.list CONTENT "${_list_text}\n")
    add_custom_command(OUTPUT ${_outputs}
      COMMAND ${CMAKE_COMMAND} -DLIST=${_out_dir}/codable.list -DROOT=${PROJECT_SOURCE_DIR}/src
              -DOUT_DIR=${_out_dir} -DHEADER=${_dir_name}/RecordCodings.hpp
              -P ${PROJECT_SOURCE_DIR}/cmake/GenerateCodable.cmake
      DEPENDS ${_headers} ${_out_dir}/codable.list ${PROJECT_SOURCE_DIR}/cmake/GenerateCodable.cmake
      COMMENT "Record codings of ${_dir_name}" VERBATIM)
    tavlio_generate_early(${name}_codings OUTPUTS ${_outputs})
    list(APPEND _sources ${_outputs})
    set_source_files_properties(${_outputs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC tavlio_flags ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
  tavlio_translation_units(_units "${_sources}" "${ARG_UNITY}")
  if(ARG_PCH AND _units GREATER_EQUAL TAVLIO_PCH_UNITS)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
  tavlio_build_shape(${name} "${ARG_MOC}" "${ARG_UNITY}")
endfunction()

# Qt's code generators run only where there are Qt objects (MOC), and a target of many small
# sources compiles them in batches (UNITY): each batch parses the shared headers once. Each batch
# also compiles again every template and inline function its sources share (the record web's
# copies and destructors, Qt's and the test framework's templates), and at -O0 with the sanitizers
# that code generation is about half a batch's time; so batches are large. With 48 a subsystem's
# records are one generated source and most targets one batch: a cold sanitizer build does about
# 15% less work than with 12. A touched record source still rebuilds, its tests rerun, in about a
# minute on 2 cores.
set(TAVLIO_UNITY_BATCH 48 CACHE STRING "Sources compiled together in one batch of a unity target")
set(TAVLIO_CODABLE_BATCH 48 CACHE STRING "Record headers whose codings are compiled in one generated source")
# How many sources the compiler sees: a unity target's batches, plus the generated codings, which
# compile alone. A precompiled header costs about as much as parsing its headers once and then
# some to load in each source, so it only pays for itself where at least three sources use it.
set(TAVLIO_PCH_UNITS 3)
function(tavlio_translation_units out sources unity)
  set(_cpp ${sources})
  list(FILTER _cpp INCLUDE REGEX "\\.(cpp|cxx)$")
  set(_separate ${_cpp})
  list(FILTER _separate INCLUDE REGEX "\\.codable\\.cpp$")
  list(LENGTH _cpp _all)
  list(LENGTH _separate _alone)
  if(unity)
    math(EXPR _units "(${_all} - ${_alone} + ${TAVLIO_UNITY_BATCH} - 1) / ${TAVLIO_UNITY_BATCH} + ${_alone}")
  else()
    set(_units ${_all})
  endif()
  set(${out} ${_units} PARENT_SCOPE)
endfunction()

# A source whose header declares Qt objects includes the header's moc_<name>.cpp at its end, so the
# meta-object code compiles in the source's batch: on its own, in the target's mocs_compilation,
# it parsed Qt's headers and the types it names once more, about 2-11 s a target.
function(tavlio_build_shape name moc unity)
  if(NOT moc)
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
  endif()
  if(unity)
    set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${TAVLIO_UNITY_BATCH})
    # A batch includes its sources, so GCC takes their file-local types for a header's and warns
    # that a type "uses the anonymous namespace": true of a header, not of these sources.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# The header every source of the records library parses: the codec with its JSON parser (about
# 6 s a source in a sanitizer build), compiled once for the library's batches and generated
# codings. The layers above include only the codec's declarations (Codec/Wire.hpp), and with
# batches of 48 none of them compiles three sources.
set(TAVLIO_PCH_CODEC ${PROJECT_SOURCE_DIR}/src/Codec/Codable.hpp)
