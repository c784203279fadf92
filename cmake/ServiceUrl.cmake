# The program speaks plain HTTP to one path: any other service address would
# build and then leave the address field empty for ever.
function(velinfo_service_url_ok url result)
  if(url MATCHES "^http://[A-Za-z0-9]([A-Za-z0-9.-]*[A-Za-z0-9])?(:[0-9]+)?/getip\\.php$")
    set(${result} TRUE PARENT_SCOPE)
  else()
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()

function(velinfo_check_service_url url)
  velinfo_service_url_ok("${url}" ok)
  if(NOT ok)
    message(FATAL_ERROR "VELINFO_SERVICE_URL must be http://HOST[:PORT]/getip.php, not '${url}'")
  endif()
endfunction()
