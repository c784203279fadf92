# The version a build calls itself (VELINFO_VERSION): asked of git each time
# CMake configures (scripts/lib/version), so that a build folder configured
# by hand follows the commit checked out; only a tagged release may call
# itself X.Y.Z. A value given with -DVELINFO_VERSION=... stays; outside a
# clone, the project's own version.
execute_process(COMMAND bash scripts/lib/version WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}"
  OUTPUT_VARIABLE velinfo_git_version OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE velinfo_rc)
if(NOT velinfo_rc EQUAL 0 OR velinfo_git_version STREQUAL "")
  set(velinfo_git_version "${PROJECT_VERSION}")
endif()
# The value is the build's own when it is what git gave last time.
set(velinfo_version_help "The version shown and packaged (scripts/lib/version gives it from git)")
if(NOT DEFINED CACHE{VELINFO_VERSION} OR "$CACHE{VELINFO_VERSION}" STREQUAL "$CACHE{VELINFO_VERSION_FROM_GIT}")
  set(VELINFO_VERSION "${velinfo_git_version}" CACHE STRING "${velinfo_version_help}" FORCE)
else()
  set(VELINFO_VERSION "${VELINFO_VERSION}" CACHE STRING "${velinfo_version_help}")
endif()
set(VELINFO_VERSION_FROM_GIT "${velinfo_git_version}" CACHE INTERNAL "What git gave at the last configure")
