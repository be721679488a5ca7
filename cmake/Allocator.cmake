# mimalloc in place of glibc's malloc for the application and the benchmarks. Decoding a large
# body makes one small allocation per string and vector of its records and needs hundreds of
# megabytes of fresh memory for the parser; mimalloc serves the small ones from thread-local free
# lists and, with large OS pages (FastAllocator.cpp), faults fresh memory in 2 MiB at a time.
# Sanitizer builds keep the sanitizers' own allocator, and a machine without Debian's
# libmimalloc-dev builds with glibc's malloc as before.
#
#   tavlio_use_fast_allocator(<executable>)
function(tavlio_use_fast_allocator target)
  if(TAVLIO_SANITIZE)
    return()
  endif()
  find_package(mimalloc CONFIG QUIET)
  if(NOT TARGET mimalloc)
    message(STATUS "mimalloc not found: ${target} uses the system allocator")
    return()
  endif()
  # Linking the shared library is what replaces malloc and free: it must stay in the link even
  # where the linker drops libraries whose symbols the executable does not call.
  target_link_libraries(${target} PRIVATE "-Wl,--push-state,--no-as-needed" mimalloc "-Wl,--pop-state")
  target_sources(${target} PRIVATE ${PROJECT_SOURCE_DIR}/cmake/FastAllocator.cpp)
  target_compile_definitions(${target} PRIVATE TAVLIO_MIMALLOC=1)
endfunction()
