# What a build may have built in; each setting is checked before anything
# builds. Each velinfo_*_ok function sets `result` to whether it takes the
# value; velinfo_require stops configuring with a message when it does not.

function(velinfo_require check value message)
  cmake_language(CALL ${check} "${value}" ok)
  if(NOT ok)
    message(FATAL_ERROR "${message}, not '${value}'")
  endif()
endfunction()

# The program speaks plain HTTP to one path: any other service address would
# build and then leave the address field empty for ever.
function(velinfo_service_url_ok url result)
  if(url MATCHES "^http://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?/getip\\.php$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The About box's e-mail address goes into a C string as it stands: a plain
# address only, nothing that could end the literal.
function(velinfo_contact_ok contact result)
  if(contact MATCHES "^[A-Za-z0-9._%+-]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The game server the menu's check asks: a host name or IPv4 address, and a
# port when it is not the game's own 5121.
function(velinfo_game_server_ok server result)
  if(server MATCHES "^[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:([0-9]+))?$")
    set(port "${CMAKE_MATCH_3}")
    if(port STREQUAL "" OR (port GREATER 0 AND port LESS 65536))
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endif()
  set(${result} FALSE PARENT_SCOPE)
endfunction()

# The edition the game server plays: "ee" (the Enhanced Edition), "1.69"
# (the original game), or empty where the admins name none.
function(velinfo_game_edition_ok edition result)
  if(edition STREQUAL "" OR edition STREQUAL "ee" OR edition STREQUAL "1.69")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# The version shown in the About box and written into the packages: a
# release's X.Y.Z, or X.Y.Z+gitN.gHASH (N commits after the tag vX.Y.Z),
# X.Y.Z~gitN.gHASH before the first tag, either with ".modified" for a test
# build of a changed tree. It goes into C strings and file names as it stands.
function(velinfo_version_ok version result)
  if(version MATCHES "^[0-9]+\\.[0-9]+\\.[0-9]+([+~]git[0-9]+\\.g[0-9a-f]+(\\.modified)?)?$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Whether a value holds a control character (CMake's expressions name none).
function(velinfo_has_control value result)
  foreach(code RANGE 1 31)
    string(ASCII ${code} char)
    string(FIND "${value}" "${char}" at)
    if(at GREATER -1)
      set(${result} TRUE PARENT_SCOPE)
      return()
    endif()
  endforeach()
  string(ASCII 127 char)
  string(FIND "${value}" "${char}" at)
  if(at GREATER -1)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Who ships the .deb ("Name <address>"): one line of its control file and
# changelog, so no line end, no markup and nothing a shell or a template
# could read as its own.
function(velinfo_maintainer_ok maintainer result)
  velinfo_has_control("${maintainer}" control)
  if(maintainer MATCHES "^[^<>\"'`$\\\\|;&]+ <[A-Za-z0-9._%+-]+@[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?>$"
     AND NOT control)
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

# Where the package lives, for its control file, metainfo and copyright: a
# plain http(s) address.
function(velinfo_homepage_ok homepage result)
  if(homepage MATCHES "^https?://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?(/[A-Za-z0-9._~/%+-]*)?$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
