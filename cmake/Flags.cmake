# Gives the compiler and linker flags of the project: the target tavlio_flags (warnings, the
# sanitizers' shared flags, the linker), which every target links, and the sanitizer lists a
# folder applies to its own targets with add_compile_options / add_link_options:
#   TAVLIO_SANITIZERS            src/: every check of AddressSanitizer and UndefinedBehaviorSanitizer
#   TAVLIO_HARNESS_SANITIZERS    tests/ and the service double: the same, less three costly checks,
#                                also in the code of src/ headers they compile themselves
#   TAVLIO_TOOL_LINK_OPTIONS     test, benchmark and fixture executables: linked at a fixed address
# and TAVLIO_TOOL_ENV, the environment of a build-time tool. All are empty without TAVLIO_SANITIZE.
# Where a source lives decides its instrumentation (the README's "How the build is shaped").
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

set(TAVLIO_SANITIZERS "")
set(TAVLIO_HARNESS_SANITIZERS "")
set(TAVLIO_TOOL_LINK_OPTIONS "")
set(TAVLIO_TOOL_ENV "")
if(TAVLIO_SANITIZE)
  # Line tables are all a sanitizer report needs to name file and line. The sanitizer Debug build
  # (the tests') is optimised for debugging (-Og): it keeps every check and writes much less code
  # than -O0, a build of about a tenth less work.
  target_compile_options(tavlio_flags INTERFACE -fno-omit-frame-pointer -g1 $<$<CONFIG:Debug>:-Og>)
  # Every executable links the runtimes, whether or not its own code is instrumented.
  target_link_options(tavlio_flags INTERFACE -fsanitize=address,undefined)
  set(TAVLIO_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined)
  # The harnesses' own code leaves out UndefinedBehaviorSanitizer's null, alignment and vptr
  # checks and AddressSanitizer's use-after-scope poisoning, which cost a test source far more
  # than they find there. Their own code includes what of src/ a harness compiles itself: a
  # function defined in a header of src/ (an inline function, a template) is compiled into each
  # test object that uses it as well as into the library, and the linker keeps the test's copy, so
  # a test program runs that code with these checks left out wherever a caller does not have it
  # inlined. The code under test compiled in src/ keeps them all.
  set(TAVLIO_HARNESS_SANITIZERS ${TAVLIO_SANITIZERS} -fno-sanitize=null,alignment,vptr
                                -fno-sanitize-address-use-after-scope)
  # A position-independent test executable is relocated by the loader at each of its many
  # starts; the program itself stays position-independent.
  set(TAVLIO_TOOL_LINK_OPTIONS -no-pie)
  # A tool that writes fixtures at build time needs none of the allocator's quarantine, fill
  # and leak check. Used as `cmake -E env ${TAVLIO_TOOL_ENV} tool`.
  set(TAVLIO_TOOL_ENV
      "ASAN_OPTIONS=detect_leaks=0:max_malloc_fill_size=0:quarantine_size_mb=0:thread_local_quarantine_size_kb=0")
endif()

# LLVM's linker when the machine has it: it links the large test executables several times
# faster than the BFD linker.
find_program(TAVLIO_LLD ld.lld)
if(TAVLIO_LLD)
  target_link_options(tavlio_flags INTERFACE -fuse-ld=lld)
endif()
