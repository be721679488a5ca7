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
  target_compile_options(tavlio_flags INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(tavlio_flags INTERFACE -fsanitize=address,undefined)
endif()

# Each source folder is one static library; files are picked up by glob so that adding a
# record family never means touching a shared list.
function(tavlio_library name dir)
  cmake_parse_arguments(ARG "CODABLE" "" "LINKS;PUBLIC_LINKS;EXCLUDE;PCH" ${ARGN})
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
    # Each header's TAVLIO_CODABLE records are instantiated once, in a source generated from it.
    set(_headers ${_sources})
    list(FILTER _headers INCLUDE REGEX "\\.hpp$")
    foreach(_header IN LISTS _headers)
      file(RELATIVE_PATH _include ${PROJECT_SOURCE_DIR}/src ${_header})
      string(REGEX REPLACE "\\.hpp$" ".codable.cpp" _generated "${PROJECT_BINARY_DIR}/codable/${_include}")
      add_custom_command(OUTPUT ${_generated}
        COMMAND ${CMAKE_COMMAND} -DHEADER=${_header} -DINCLUDE=${_include} -DOUT=${_generated}
                -P ${PROJECT_SOURCE_DIR}/cmake/GenerateCodable.cmake
        DEPENDS ${_header} ${PROJECT_SOURCE_DIR}/cmake/GenerateCodable.cmake
        COMMENT "Record codings of ${_include}" VERBATIM)
      list(APPEND _sources ${_generated})
    endforeach()
  endif()
  add_library(${name} STATIC ${_sources})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC tavlio_flags ${ARG_PUBLIC_LINKS} PRIVATE ${ARG_LINKS})
  if(ARG_PCH)
    target_precompile_headers(${name} PRIVATE ${ARG_PCH})
  endif()
endfunction()

# Headers nearly every source of a layer parses: the codec with its JSON parser (about 6 s a
# source in a sanitizer build) and, from the configuration layer up, Qt's core and network
# headers and the coroutine wrappers (about 5 s). Each library compiles them once.
set(TAVLIO_PCH_CODEC ${PROJECT_SOURCE_DIR}/src/Codec/Codable.hpp)
set(TAVLIO_PCH_QT <QtCore/QObject> <QtCore/QString> <QtCore/QUrl> <QtCore/QJsonDocument>
                  <QtCore/QJsonObject> <QtNetwork/QNetworkAccessManager> <QtNetwork/QNetworkReply>)
set(TAVLIO_PCH_QCORO <QCoroTask> <QCoroNetworkReply>)
