<?php
// Answers GET /getip.php with the caller's public address as plain text.
//
// The address is the connection's peer, nothing else: headers such as
// X-Forwarded-For come from the client and anyone can write them. If this
// runs behind a reverse proxy, have the web server itself set REMOTE_ADDR
// from the proxy's header for the proxy's address only.

header_remove('X-Powered-By');

$path = parse_url($_SERVER['REQUEST_URI'] ?? '', PHP_URL_PATH);
if ($path !== '/getip.php') {
    http_response_code(404);
    header('Content-Type: text/plain');
    exit;
}
if (($_SERVER['REQUEST_METHOD'] ?? '') !== 'GET') {
    http_response_code(405);
    header('Allow: GET');
    header('Content-Type: text/plain');
    exit;
}

header('Content-Type: text/plain');
header('Cache-Control: no-store, no-cache, must-revalidate, max-age=0');
header('Pragma: no-cache');
header('Expires: 0');
echo $_SERVER['REMOTE_ADDR'];
