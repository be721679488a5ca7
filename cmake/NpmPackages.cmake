# Third-party artwork and fonts are not kept in the tree: they come from pinned npm packages,
# fetched at build time with the machine's npm into a cache inside the build tree and checked
# against their SHA-512 before use.
find_program(TAVLIO_NPM npm)
find_program(TAVLIO_NODE NAMES node nodejs)
if(NOT TAVLIO_NPM OR NOT TAVLIO_NODE)
  message(FATAL_ERROR "Node.js and npm are needed to build the icon set and fonts (they fetch "
                      "@iconify-json/ph and @fontsource/montserrat from the npm registry). Install "
                      "Node.js with its npm and configure again.")
endif()

set(TAVLIO_NPM_CACHE "${PROJECT_BINARY_DIR}/npm-cache" CACHE PATH "Where fetched npm packages are kept")

# tavlio_npm_package(<var> <package> <version> <sha512>): declares the fetch and sets <var> to
# the unpacked package folder (the tarball's "package/"), and <var>_STAMP to the file that
# build steps depend on.
function(tavlio_npm_package var package version sha512)
  string(MAKE_C_IDENTIFIER "${package}-${version}" _id)
  set(_destination "${TAVLIO_NPM_CACHE}/${_id}")
  set(_stamp "${TAVLIO_NPM_CACHE}/${_id}.stamp")
  add_custom_command(OUTPUT "${_stamp}"
    COMMAND ${CMAKE_COMMAND} -DNPM=${TAVLIO_NPM} -DPACKAGE=${package} -DVERSION=${version} -DSHA512=${sha512}
            -DDESTINATION=${_destination} -DSTAMP=${_stamp} -P ${PROJECT_SOURCE_DIR}/cmake/FetchNpmPackage.cmake
    DEPENDS ${PROJECT_SOURCE_DIR}/cmake/FetchNpmPackage.cmake
    COMMENT "Fetching ${package}@${version} with npm"
    VERBATIM)
  set(${var} "${_destination}/package" PARENT_SCOPE)
  set(${var}_STAMP "${_stamp}" PARENT_SCOPE)
endfunction()
