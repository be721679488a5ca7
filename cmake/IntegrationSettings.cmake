# Endpoints of the hosted analytics, remote-configuration and crash-reporting services. All
# empty / off by default: a default build keeps its events, reports and configuration on the
# device and sends nothing. Environment variables of the same names (and
# TAVLIO_CRASH_REPORTING_DSN) override them at run time. Include after the src/ layers exist.
set(TAVLIO_ANALYTICS_HOST "" CACHE STRING "Analytics ingestion origin (https://...); empty: send nothing")
set(TAVLIO_REMOTE_CONFIG_URL "" CACHE STRING "Remote-configuration endpoint (https://...); empty: defaults only")
option(TAVLIO_SEND_CRASH_REPORTS "Send crash reports to TAVLIO_CRASH_REPORTING_DSN" OFF)

if(TAVLIO_SEND_CRASH_REPORTS)
  set(_tavlio_send_crash_reports 1)
else()
  set(_tavlio_send_crash_reports 0)
endif()
target_compile_definitions(tavlio_integrations PRIVATE
  TAVLIO_ANALYTICS_HOST="${TAVLIO_ANALYTICS_HOST}"
  TAVLIO_REMOTE_CONFIG_URL="${TAVLIO_REMOTE_CONFIG_URL}"
  TAVLIO_SEND_CRASH_REPORTS=${_tavlio_send_crash_reports})

# The updater's feed (https://..., or http to this machine): a JSON object naming the newest
# version and its download page. Empty by default: the application never checks. The
# environment variable TAVLIO_UPDATE_FEED_URL overrides it at run time.
set(TAVLIO_UPDATE_FEED_URL "" CACHE STRING "Update feed address (https://...); empty: no update checks")
target_compile_definitions(tavlio_app PRIVATE TAVLIO_UPDATE_FEED_URL="${TAVLIO_UPDATE_FEED_URL}")

# Sign-in: the hosted identity service (REST), Google's OAuth endpoints and client, and Sign in
# with Apple's authorisation page and the service's callback. Environment variables of the same
# names override them at run time, which is how tests and the demo point them at the local
# service double. Only https, or http to a loopback host, is accepted; anything else keeps the
# default. Without an identity API key nobody can sign in: a deployment sets it, with the
# Google client id (and, for Google's desktop clients, its client secret, which Google does not
# treat as confidential).
set(TAVLIO_IDENTITY_API_KEY "" CACHE STRING "API key of the hosted identity service")
set(TAVLIO_IDENTITY_URL "https://identitytoolkit.googleapis.com/v1" CACHE STRING "Base of the identity service's account endpoints")
set(TAVLIO_IDENTITY_TOKEN_URL "https://securetoken.googleapis.com/v1/token" CACHE STRING "The identity service's token refresh endpoint")
set(TAVLIO_GOOGLE_CLIENT_ID "" CACHE STRING "OAuth client id of the Google sign-in (desktop client)")
set(TAVLIO_GOOGLE_CLIENT_SECRET "" CACHE STRING "OAuth client secret of the Google desktop client, when it has one")
set(TAVLIO_GOOGLE_AUTHORIZE_URL "https://accounts.google.com/o/oauth2/v2/auth" CACHE STRING "Google's authorisation endpoint")
set(TAVLIO_GOOGLE_TOKEN_URL "https://oauth2.googleapis.com/token" CACHE STRING "Google's token endpoint")
set(TAVLIO_APPLE_AUTHORIZE_URL "https://appleid.apple.com/auth/authorize" CACHE STRING "Sign in with Apple's authorisation page")
set(TAVLIO_APPLE_CALLBACK_URL "" CACHE STRING "The service's Sign in with Apple callback; empty: the API host's /auth/apple/callback")
target_compile_definitions(tavlio_integrations PRIVATE
  TAVLIO_IDENTITY_API_KEY="${TAVLIO_IDENTITY_API_KEY}"
  TAVLIO_IDENTITY_URL="${TAVLIO_IDENTITY_URL}"
  TAVLIO_IDENTITY_TOKEN_URL="${TAVLIO_IDENTITY_TOKEN_URL}"
  TAVLIO_GOOGLE_CLIENT_ID="${TAVLIO_GOOGLE_CLIENT_ID}"
  TAVLIO_GOOGLE_CLIENT_SECRET="${TAVLIO_GOOGLE_CLIENT_SECRET}"
  TAVLIO_GOOGLE_AUTHORIZE_URL="${TAVLIO_GOOGLE_AUTHORIZE_URL}"
  TAVLIO_GOOGLE_TOKEN_URL="${TAVLIO_GOOGLE_TOKEN_URL}"
  TAVLIO_APPLE_AUTHORIZE_URL="${TAVLIO_APPLE_AUTHORIZE_URL}"
  TAVLIO_APPLE_CALLBACK_URL="${TAVLIO_APPLE_CALLBACK_URL}")
