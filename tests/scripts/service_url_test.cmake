# Which service addresses a build accepts (cmake -DCHECK=... -P this file).
include(${CHECK})
set(good "http://velmoran2.example/getip.php" "http://127.0.0.1:8642/getip.php" "http://a/getip.php")
set(bad "https://velmoran2.example/getip.php" "http://velmoran2.example/ip.php"
        "http://velmoran2.example/getip.php?x=1" "http://user@host/getip.php" "http://host:port/getip.php"
        "velmoran2.example/getip.php" "http:///getip.php" "http://host/sub/getip.php" "")
set(errors 0)
foreach(url IN LISTS good)
  velinfo_service_url_ok("${url}" ok)
  if(NOT ok)
    message(SEND_ERROR "refused, should build: ${url}")
  endif()
endforeach()
foreach(url IN LISTS bad)
  velinfo_service_url_ok("${url}" ok)
  if(ok)
    message(SEND_ERROR "accepted, should not build: ${url}")
  endif()
endforeach()
