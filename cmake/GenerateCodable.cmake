# Writes the one instantiation of every record a header marks with TAVLIO_CODABLE(Record).
# Run at build time for each header of a record library:
#   cmake -DHEADER=<absolute header> -DINCLUDE=<include path> -DOUT=<generated source> -P GenerateCodable.cmake
# A header without markers gives a source with nothing to compile. The output is replaced only
# when its text changes, so an edit elsewhere in the header recompiles nothing here.
file(STRINGS "${HEADER}" _markers REGEX "^[ \t]*TAVLIO_CODABLE\\(")
set(_text "// Generated from ${INCLUDE}; do not edit.\n")
if(_markers)
  string(APPEND _text "#include \"Codec/Codable.hpp\"\n#include \"${INCLUDE}\"\n\n")
  foreach(_line IN LISTS _markers)
    string(REGEX REPLACE "^[ \t]*TAVLIO_CODABLE\\((.*)\\).*$" "\\1" _record "${_line}")
    string(STRIP "${_record}" _record)
    string(APPEND _text "TAVLIO_CODABLE_INSTANTIATION(${_record})\n")
  endforeach()
endif()
file(WRITE "${OUT}.tmp" "${_text}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
