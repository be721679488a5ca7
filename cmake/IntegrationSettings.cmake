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
