# Says whether a build takes one setting's value, for the scripts that get a
# value from elsewhere (a download's BUILDINFO) before anything uses it:
#   cmake -DNAME=VELINFO_HOMEPAGE -DVALUE=... -P cmake/check-setting.cmake
# Exits 0 when it does, else prints why and exits 1.
include(${CMAKE_CURRENT_LIST_DIR}/BuildSettings.cmake)
set(checks VELINFO_SERVICE_URL velinfo_service_url_ok VELINFO_CONTACT velinfo_contact_ok
           VELINFO_GAME_SERVER velinfo_game_server_ok VELINFO_GAME_EDITION velinfo_game_edition_ok
           VELINFO_VERSION velinfo_version_ok
           VELINFO_MAINTAINER velinfo_maintainer_ok VELINFO_HOMEPAGE velinfo_homepage_ok)
list(FIND checks "${NAME}" at)
if(at LESS 0 OR NOT DEFINED VALUE)
  message(FATAL_ERROR "check-setting: no such setting '${NAME}'")
endif()
math(EXPR at "${at} + 1")
list(GET checks ${at} check)
cmake_language(CALL ${check} "${VALUE}" ok)
if(NOT ok)
  message(FATAL_ERROR "not a value a build takes for ${NAME}")
endif()
