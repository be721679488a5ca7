# Gives tavlio_library: one static library per source folder, its files found by glob so that
# adding a source never means touching a list. Every library links tavlio_flags, compiles in
# batches (CMAKE_UNITY_BUILD) and, with MOC, runs moc over its Qt objects.
#
#   tavlio_library(<name> <folder> [MOC] [PUBLIC_LINKS <items>...] [LINKS <items>...]
#                  [EXCLUDE <subfolder>...])
#
# A library's records get their codings from tavlio_record_codings (RecordCodings.cmake), and its
# precompiled header, where one pays, from target_precompile_headers beside the call.
function(tavlio_library name dir)
  cmake_parse_arguments(ARG "MOC" "" "LINKS;PUBLIC_LINKS;EXCLUDE" ${ARGN})
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.hpp)
  foreach(_excluded IN LISTS ARG_EXCLUDE)
    list(FILTER _sources EXCLUDE REGEX "/${_excluded}/")
  endforeach()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC tavlio_flags ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
  if(NOT ARG_MOC)
    # moc runs only where there are Qt objects: elsewhere its step would scan every source.
    set_target_properties(${name} PROPERTIES AUTOMOC OFF AUTOUIC OFF)
  endif()
endfunction()
