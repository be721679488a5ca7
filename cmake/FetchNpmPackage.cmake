# Script mode (cmake -P): fetches one pinned npm package tarball with the machine's npm, checks
# its SHA-512 and unpacks it. Nothing from the package is run: npm only downloads the tarball.
#   -DNPM=<npm> -DPACKAGE=<name> -DVERSION=<version> -DSHA512=<hex> -DDESTINATION=<dir> -DSTAMP=<file>
foreach(_required NPM PACKAGE VERSION SHA512 DESTINATION STAMP)
  if(NOT DEFINED ${_required})
    message(FATAL_ERROR "FetchNpmPackage: ${_required} is not set")
  endif()
endforeach()

set(_download "${DESTINATION}.download")
file(REMOVE_RECURSE "${_download}" "${DESTINATION}")
file(MAKE_DIRECTORY "${_download}")
execute_process(
  COMMAND "${NPM}" pack "${PACKAGE}@${VERSION}" --pack-destination "${_download}" --ignore-scripts --silent
  WORKING_DIRECTORY "${_download}"
  RESULT_VARIABLE _result OUTPUT_VARIABLE _output ERROR_VARIABLE _error)
if(NOT _result EQUAL 0)
  message(FATAL_ERROR "npm could not fetch ${PACKAGE}@${VERSION} (is the npm registry reachable?):\n${_error}")
endif()
file(GLOB _tarballs "${_download}/*.tgz")
list(LENGTH _tarballs _count)
if(NOT _count EQUAL 1)
  message(FATAL_ERROR "npm pack of ${PACKAGE}@${VERSION} gave ${_count} tarballs instead of one")
endif()
file(SHA512 "${_tarballs}" _actual)
if(NOT _actual STREQUAL SHA512)
  message(FATAL_ERROR "${PACKAGE}@${VERSION}: the tarball's SHA-512 is ${_actual}, expected ${SHA512}; refusing to use it")
endif()
file(MAKE_DIRECTORY "${DESTINATION}")
file(ARCHIVE_EXTRACT INPUT "${_tarballs}" DESTINATION "${DESTINATION}")
file(REMOVE_RECURSE "${_download}")
file(TOUCH "${STAMP}")
