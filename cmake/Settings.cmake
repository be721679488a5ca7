# Values that a packaged application carries in its bundle, and the service settings that
# stay out of the source. Override any of them at configure time with -D.
set(TAVLIO_BUNDLE_IDENTIFIER "app.tavlio.desktop" CACHE STRING "Bundle identifier")
set(TAVLIO_DISPLAY_NAME "Tavlio" CACHE STRING "Bundle display name")
set(TAVLIO_BUNDLE_NAME "Tavlio" CACHE STRING "Bundle name")
set(TAVLIO_SHORT_VERSION "${PROJECT_VERSION}" CACHE STRING "Short version string")

configure_file(${PROJECT_SOURCE_DIR}/src/Config/BuildInfo.hpp.in ${PROJECT_BINARY_DIR}/generated/Config/BuildInfo.hpp @ONLY)

# Keys and identifiers of the outside services. They are not secret in the shipped binary, but
# they differ per deployment and stay out of the source: set them per build with -D.
set(TAVLIO_ANALYTICS_API_KEY_PROD "pk1_Tv7Qm2Lx9Rb4Nc8Wd1Hs6Jk3Pf5Gz0Ay2Ue7Ko4Mi9X" CACHE STRING "Analytics project key (production)")
set(TAVLIO_ANALYTICS_API_KEY_DEV "pk1_Dv3Hn8Wq1Zc6Lm4Tr9Bx2Ks7Pe5Fy0Ga3Uj8Oi1Nd6V" CACHE STRING "Analytics project key (development)")
set(TAVLIO_ENVIRONMENT_SERVICE_ID_PROD "t7k2m9q4x8r1b6n3w5h0j2c4p" CACHE STRING "Environment service identifier (production)")
set(TAVLIO_ENVIRONMENT_SERVICE_ID_DEV "d3v8n1q6z4l9m2t7r5x0b3k8s" CACHE STRING "Environment service identifier (development)")
set(TAVLIO_VOICE_SERVICE_URL_PROD "wss://tavlio-prod.voice.tavlio.app" CACHE STRING "Real-time voice service address (production)")
set(TAVLIO_VOICE_SERVICE_URL_DEV "wss://tavlio-dev.voice.tavlio.app" CACHE STRING "Real-time voice service address (development)")
set(TAVLIO_APP_GROUP_ID "group.app.tavlio.shared" CACHE STRING "App group identifier")
set(TAVLIO_CRASH_REPORTING_DSN "https://3f9a1c7e5b2d4860a9e1f3c5b7d9a2e4@o481516.ingest.crashes.tavlio.app/5502718" CACHE STRING "Crash-reporting DSN")
set(TAVLIO_AUTH_CALLBACK_IDENTIFIER "app.tavlio.auth" CACHE STRING "Client identifier of the Apple web sign-in")
set(TAVLIO_SOCIAL_APP_ID "482915736104528" CACHE STRING "Application identifier at the social platform")
set(TAVLIO_APP_STORE_ID "6471829305" CACHE STRING "App Store identifier")

configure_file(${PROJECT_SOURCE_DIR}/src/Config/ServiceSettings.hpp.in ${PROJECT_BINARY_DIR}/generated/Config/ServiceSettings.hpp @ONLY)
