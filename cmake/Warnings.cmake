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
  target_compile_options(tavlio_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                -fno-sanitize-recover=undefined -g1)
  target_link_options(tavlio_flags INTERFACE -fsanitize=address,undefined)
endif()

# LLVM's linker when the machine has it: it links the large test executables several times
# faster than the BFD linker.
find_program(TAVLIO_LLD ld.lld)
if(TAVLIO_LLD)
  target_link_options(tavlio_flags INTERFACE -fuse-ld=lld)
endif()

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
    # describe them: one source for each batch of a subsystem's headers.
    set(_headers ${_sources})
    list(FILTER _headers INCLUDE REGEX "\\.hpp$")
    set(_groups "")
    foreach(_header IN LISTS _headers)
      get_filename_component(_root ${dir} ABSOLUTE)
      file(RELATIVE_PATH _relative ${_root} ${_header})
      # Headers of a subsystem's folder batch together; those at the top of the library, too.
      set(_group top)
      if(_relative MATCHES "/")
        string(REGEX REPLACE "/.*$" "" _group "${_relative}")
      endif()
      string(REGEX REPLACE "[^A-Za-z0-9]" "_" _group "${_group}")
      list(APPEND _groups ${_group})
      list(APPEND _group_${_group} ${_header})
    endforeach()
    list(REMOVE_DUPLICATES _groups)
    get_filename_component(_dir_name ${dir} NAME)
    foreach(_group IN LISTS _groups)
      set(_batch 0)
      set(_members "")
      list(LENGTH _group_${_group} _count)
      set(_index 0)
      foreach(_header IN LISTS _group_${_group})
        list(APPEND _members ${_header})
        math(EXPR _index "${_index} + 1")
        list(LENGTH _members _size)
        if(_size EQUAL TAVLIO_CODABLE_BATCH OR _index EQUAL _count)
          set(_stem ${PROJECT_BINARY_DIR}/codable/${_dir_name}/${_group}_${_batch})
          list(JOIN _members "\n" _list_text)
          file(CONFIGURE OUTPUT ${_stem}.list CONTENT "${_list_text}\n")
          add_custom_command(OUTPUT ${_stem}.codable.cpp
            COMMAND ${CMAKE_COMMAND} -DLIST=${_stem}.list -DROOT=${PROJECT_SOURCE_DIR}/src -DOUT=${_stem}.codable.cpp
                    -P ${PROJECT_SOURCE_DIR}/cmake/GenerateCodable.cmake
            DEPENDS ${_members} ${_stem}.list ${PROJECT_SOURCE_DIR}/cmake/GenerateCodable.cmake
            COMMENT "Record codings of ${_dir_name}/${_group} (${_batch})" VERBATIM)
          list(APPEND _sources ${_stem}.codable.cpp)
          set_source_files_properties(${_stem}.codable.cpp PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
          set(_members "")
          math(EXPR _batch "${_batch} + 1")
        endif()
      endforeach()
    endforeach()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC tavlio_flags ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
  tavlio_build_shape(${name} "${ARG_MOC}" "${ARG_UNITY}")
endfunction()

# Qt's code generators run only where there are Qt objects (MOC), and a target of many small
# sources compiles them in batches (UNITY): each batch parses the shared headers once.
set(TAVLIO_UNITY_BATCH 12 CACHE STRING "Sources compiled together in one batch of a unity target")
set(TAVLIO_CODABLE_BATCH 8 CACHE STRING "Record headers whose codings are compiled in one generated source")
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

# Headers nearly every source of a layer parses: the codec with its JSON parser (about 6 s a
# source in a sanitizer build) and, from the configuration layer up, Qt's core and network
# headers and the coroutine wrappers (about 5 s). Each library compiles them once.
set(TAVLIO_PCH_CODEC ${PROJECT_SOURCE_DIR}/src/Codec/Codable.hpp)
set(TAVLIO_PCH_QT <QtCore/QObject> <QtCore/QString> <QtCore/QUrl> <QtCore/QJsonDocument>
                  <QtCore/QJsonObject> <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply>)
set(TAVLIO_PCH_QCORO <QCoroTask> <QCoroNetworkReply>)
