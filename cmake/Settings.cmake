# Values that a packaged application carries in its bundle, and the service settings that
# stay out of the source. Override any of them at configure time with -D.
set(TAVLIO_BUNDLE_IDENTIFIER "app.tavlio.desktop" CACHE STRING "Bundle identifier")
set(TAVLIO_DISPLAY_NAME "Tavlio" CACHE STRING "Bundle display name")
set(TAVLIO_BUNDLE_NAME "Tavlio" CACHE STRING "Bundle name")
set(TAVLIO_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version string")

configure_file(${PROJECT_SOURCE_DIR}/src/Config/BuildInfo.hpp.in ${PROJECT_BINARY_DIR}/generated/Config/BuildInfo.hpp @ONLY)
