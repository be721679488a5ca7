# Files compiled into a library as bytes, so code reads them without any file at run time (the
# design-time preview samples, kept as JSON the codec decodes). For a set NAME, the generated
# header "Embedded/NAME.hpp" declares, in namespace Embedded::NAME, one function per file named
# after the file's stem (terms.json: `std::string_view terms()`) that returns its bytes.
#
#   tavlio_embed_files(tavlio_models NAME VocabPreviewSamples FILES ${json_files})
#
# The files are read again whenever one of them changes.
function(tavlio_embed_files target)
  cmake_parse_arguments(ARG "" "NAME" "FILES" ${ARGN})
  if(NOT ARG_NAME OR NOT ARG_FILES)
    message(FATAL_ERROR "tavlio_embed_files: NAME and FILES are required")
  endif()
  set(_dir ${PROJECT_BINARY_DIR}/generated/Embedded)
  set(_header ${_dir}/${ARG_NAME}.hpp)
  set(_source ${_dir}/${ARG_NAME}.cpp)
  set(_files)
  foreach(_file IN LISTS ARG_FILES)
    get_filename_component(_absolute ${_file} ABSOLUTE)
    list(APPEND _files ${_absolute})
  endforeach()
  # A list cannot cross the command line as it is; "|" never occurs in the paths of the tree.
  string(REPLACE ";" "|" _joined "${_files}")
  add_custom_command(
    OUTPUT ${_header} ${_source}
    COMMAND ${CMAKE_COMMAND} -DNAME=${ARG_NAME} -DHEADER=${_header} -DSOURCE=${_source} -DFILES=${_joined}
            -P ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    DEPENDS ${_files} ${PROJECT_SOURCE_DIR}/cmake/EmbedFilesScript.cmake
    COMMENT "Embedding ${ARG_NAME}"
    VERBATIM)
  tavlio_generate_early(${target}_embed_${ARG_NAME} OUTPUTS ${_header} ${_source})
  target_sources(${target} PRIVATE ${_header} ${_source})
endfunction()
