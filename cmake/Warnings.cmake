# One place for compiler flags so every target of the project is built the same way.
add_library(tavlio_flags INTERFACE)
target_compile_options(tavlio_flags INTERFACE -Wall -Wextra -Wpedantic -Wno-missing-field-initializers)
if(TAVLIO_WERROR)
  target_compile_options(tavlio_flags INTERFACE -Werror)
endif()
if(TAVLIO_SANITIZE)
  target_compile_options(tavlio_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tavlio_flags INTERFACE -fsanitize=address,undefined)
endif()

# Each source folder is one static library; files are picked up by glob so that adding a
# record family never means touching a shared list.
function(tavlio_library name dir)
  cmake_parse_arguments(ARG "" "" "LINKS;PUBLIC_LINKS" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC tavlio_flags ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
endfunction()
