<?php
// Answers GET /getip.php with the caller's public address as plain text.
//
// The address is the connection's peer. Headers such as X-Forwarded-For
// come from the client and anyone can write them, so they are believed only
// when the connection comes from a proxy the admin trusts, named in the
// environment variable VELINFO_TRUSTED_PROXIES (addresses and CIDR ranges,
// comma-separated; set with fastcgi_param under nginx, SetEnv under
// Apache). Then one header is read, the one the admin names in
// VELINFO_REAL_IP_HEADER, as nginx's real_ip_header and Apache's
// RemoteIPHeader do: X-Forwarded-For by default (the right-most address
// that is not itself a trusted proxy), or a header that holds one address,
// such as CF-Connecting-IP behind Cloudflare or X-Real-IP. Anything
// malformed falls back to the peer; a malformed setting is logged. Unset,
// no header counts.

header_remove('X-Powered-By');

// A forwarded header longer than this is no proxy's.
const VELINFO_MAX_HEADER = 1024;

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

// The address in its usual text form, an IPv4-mapped IPv6 address as its
// IPv4 one; null for anything that is not an address.
function velinfo_address(string $text): ?string
{
    $text = trim($text);
    if (filter_var($text, FILTER_VALIDATE_IP) === false) {
        return null;
    }
    $packed = inet_pton($text);
    if (strlen($packed) === 16 && substr($packed, 0, 12) === "\0\0\0\0\0\0\0\0\0\0\xff\xff") {
        $packed = substr($packed, 12);
    }
    return inet_ntop($packed);
}

// A setting the admin got wrong, in PHP's error log, so that they see why
// it trusts less than they meant.
function velinfo_log_setting(string $name, string $value, string $why): void
{
    error_log("velinfo: $name: '" . addcslashes($value, "\0..\37\177..\377") . "' $why");
}

// The trusted proxies as [packed network, prefix length]. An entry that is
// no address or range is ignored and logged; the others still count.
function velinfo_trusted_proxies(string $setting): array
{
    $ranges = [];
    foreach (explode(',', $setting) as $entry) {
        $entry = trim($entry);
        if ($entry === '') {
            continue;
        }
        $parts = explode('/', $entry, 2);
        $address = velinfo_address($parts[0]);
        if ($address === null) {
            velinfo_log_setting('VELINFO_TRUSTED_PROXIES', $entry, 'is no address or range: ignored');
            continue;
        }
        $packed = inet_pton($address);
        $written = strlen(inet_pton(trim($parts[0])));  // 16 for a mapped address
        $bits = strlen($packed) * 8;
        if (isset($parts[1])) {
            if (!ctype_digit($parts[1]) || (int) $parts[1] > $written * 8) {
                velinfo_log_setting('VELINFO_TRUSTED_PROXIES', $entry, 'has no valid prefix length: ignored');
                continue;
            }
            $bits = (int) $parts[1];
            if ($written === 16 && strlen($packed) === 4) {
                // A mapped range is its IPv4 range; one shorter than /96
                // reaches past the mapped addresses and means no IPv4 range.
                if ($bits < 96) {
                    velinfo_log_setting('VELINFO_TRUSTED_PROXIES', $entry,
                        'is shorter than /96, so no IPv4 range: ignored');
                    continue;
                }
                $bits -= 96;
            }
        }
        $ranges[] = [$packed, $bits];
    }
    return $ranges;
}

// The one header that carries the client's address, as PHP names it in
// $_SERVER, and whether it is the X-Forwarded-For list; null when the
// setting names no header.
function velinfo_real_ip_header(string $setting): ?array
{
    $name = trim($setting) === '' ? 'X-Forwarded-For' : trim($setting);
    if (!preg_match('/^[A-Za-z0-9-]{1,64}$/', $name)) {
        velinfo_log_setting('VELINFO_REAL_IP_HEADER', $setting, 'is no header name: no header is read');
        return null;
    }
    return [$name, strcasecmp($name, 'X-Forwarded-For') === 0];
}

// The value of the header spelled as the setting names it (letters in any
// case), or null. PHP files X-Real-IP and X_Real_IP under one $_SERVER key,
// the later one winning: where PHP still has the request's own names (its
// built-in server, Apache's module) they are read instead, and a client's
// X_Real_IP is never taken for the proxy's X-Real-IP. Under PHP-FPM only
// $_SERVER is there: the web server must not pass such names on
// (service/README.md, "Header names with underscores").
function velinfo_header(string $name): ?string
{
    if (in_array(PHP_SAPI, ['cli-server', 'apache2handler'], true) && function_exists('getallheaders')) {
        $value = null;
        foreach (getallheaders() as $header => $text) {
            if (strcasecmp((string) $header, $name) === 0) {
                $value = $text;
            }
        }
        return is_string($value) ? $value : null;
    }
    $value = $_SERVER['HTTP_' . strtoupper(str_replace('-', '_', $name))] ?? null;
    return is_string($value) ? $value : null;
}

function velinfo_setting(string $name): string
{
    $value = $_SERVER[$name] ?? getenv($name);
    return is_string($value) ? $value : '';
}

function velinfo_is_trusted(string $address, array $ranges): bool
{
    $packed = inet_pton($address);
    foreach ($ranges as [$network, $bits]) {
        if (strlen($network) !== strlen($packed)) {
            continue;
        }
        $whole = intdiv($bits, 8);
        $rest = $bits % 8;
        if (substr($packed, 0, $whole) !== substr($network, 0, $whole)) {
            continue;
        }
        $mask = (0xff << (8 - $rest)) & 0xff;
        if ($rest === 0 || ((ord($packed[$whole]) ^ ord($network[$whole])) & $mask) === 0) {
            return true;
        }
    }
    return false;
}

// The address this request comes from, as the trusted proxies report it;
// null when the peer is no address at all (a proxy that reaches the web
// server over a Unix socket is "unix:"), which no setting can trust.
function velinfo_client_address(): ?string
{
    // Unless a trusted proxy speaks for it, the peer is answered as the web
    // server gives it.
    $peer = $_SERVER['REMOTE_ADDR'] ?? '';
    $peerAddress = velinfo_address($peer);
    if ($peerAddress === null) {
        velinfo_log_setting('REMOTE_ADDR', is_string($peer) ? $peer : '', 'is no address: the web server gives no '
            . 'peer to answer (a proxy over a Unix socket?): answered 500');
        return null;
    }
    $trusted = velinfo_trusted_proxies(velinfo_setting('VELINFO_TRUSTED_PROXIES'));
    if (!$trusted || !velinfo_is_trusted($peerAddress, $trusted)) {
        return $peer;
    }
    $header = velinfo_real_ip_header(velinfo_setting('VELINFO_REAL_IP_HEADER'));
    if ($header === null) {
        return $peer;
    }
    [$name, $isList] = $header;
    $forwarded = velinfo_header($name) ?? '';
    if ($forwarded === '' || strlen($forwarded) > VELINFO_MAX_HEADER) {
        return $peer;
    }
    if (!$isList) {
        // A header of one address, which the proxy writes whole.
        return velinfo_address($forwarded) ?? $peer;
    }
    // From the right: each trusted hop vouches for the one before it.
    $hops = array_reverse(explode(',', $forwarded));
    foreach ($hops as $i => $hop) {
        $address = velinfo_address($hop);
        if ($address === null) {
            return $peer;
        }
        if (!velinfo_is_trusted($address, $trusted) || $i === count($hops) - 1) {
            return $address;
        }
    }
    return $peer;
}

header('Content-Type: text/plain');
header('Cache-Control: no-store, no-cache, must-revalidate, max-age=0');
header('Pragma: no-cache');
header('Expires: 0');
$address = velinfo_client_address();
if ($address === null) {
    http_response_code(500);
    exit;
}
echo $address;
