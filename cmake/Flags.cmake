# Gives the compiler and linker flags of the project: the target tavlio_flags (warnings,
# sanitizers, linker), which every target links, and TAVLIO_TOOL_ENV, the environment of a
# build-time tool.
add_library(tavlio_flags INTERFACE)
target_compile_options(tavlio_flags INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers
  # GCC 12 reports false "maybe uninitialized" warnings inside simdjson once inlined at -O2, and
  # false -Wrestrict, -Warray-bounds and -Wstringop-overflow warnings on std::string
  # concatenation ("/" + text) at -O2 (GCC bugs 105329, 105651 and kin). The Debug build, which
  # CI runs, keeps all four.
  "$<$<NOT:$<CONFIG:Debug>>:-Wno-maybe-uninitialized;-Wno-restrict;-Wno-array-bounds;-Wno-stringop-overflow>"
  # A batch includes its sources, so GCC takes their file-local types for a header's and warns
  # that a type "uses the anonymous namespace": true of a header, not of these sources.
  "$<$<BOOL:$<TARGET_PROPERTY:UNITY_BUILD>>:-Wno-subobject-linkage>")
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
