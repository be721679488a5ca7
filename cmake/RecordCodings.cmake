# Gives tavlio_record_codings: a library's records get their codings, instantiated once. A record
# is its BOOST_DESCRIBE_STRUCT; at build time GenerateCodable.cmake reads every description in the
# folder's headers and writes, for each batch of TAVLIO_CODABLE_BATCH headers of one subfolder,
# one source `<subfolder>_<n>.codable.cpp`, and `<build>/generated/<Folder>/RecordCodings.hpp`,
# which declares them all for the library's other sources and everything above it.
#
#   tavlio_record_codings(<library> <folder>)
#
# The generated sources compile alone (SKIP_UNITY_BUILD_INCLUSION): each instantiates the whole
# record web of its batch, and in a batch of other sources it would compile again with them.
set(TAVLIO_CODABLE_BATCH 48 CACHE STRING "Record headers whose codings are compiled in one generated source")

function(tavlio_record_codings target dir)
  get_filename_component(_root ${dir} ABSOLUTE)
  get_filename_component(_dir_name ${dir} NAME)
  file(GLOB_RECURSE _headers CONFIGURE_DEPENDS ${_root}/*.hpp)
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
  # They read only the headers: see tavlio_generate_early.
  tavlio_generate_early(${target}_codings OUTPUTS ${_outputs})
  set_source_files_properties(${_outputs} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
  target_sources(${target} PRIVATE ${_outputs})
endfunction()
