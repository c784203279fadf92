<?php
// Answers GET /getip.php with the caller's public address as plain text.
//
// The address is the connection's peer. Headers such as X-Forwarded-For
// come from the client and anyone can write them, so they are believed only
// when the connection comes from a proxy the admin trusts, named in the
// environment variable VELINFO_TRUSTED_PROXIES (addresses and CIDR ranges,
// comma-separated; set with fastcgi_param under nginx, SetEnv under
// Apache). Then the answer is CF-Connecting-IP if present, else the
// right-most address of X-Forwarded-For that is not itself a trusted proxy,
// as nginx's realip module, Apache's mod_remoteip and Cloudflare do it.
// Anything malformed falls back to the peer. Unset, no header counts.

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

// The trusted proxies as [packed network, prefix length]; entries that are
// no address or range are left out.
function velinfo_trusted_proxies(string $setting): array
{
    $ranges = [];
    foreach (explode(',', $setting) as $entry) {
        $parts = explode('/', trim($entry), 2);
        $address = velinfo_address($parts[0]);
        if ($address === null) {
            continue;
        }
        $packed = inet_pton($address);
        $bits = strlen($packed) * 8;
        if (isset($parts[1])) {
            if (!ctype_digit($parts[1]) || (int) $parts[1] > $bits) {
                continue;
            }
            // A mapped range counts for the IPv4 addresses it covers.
            $bits = strlen(inet_pton(trim($parts[0]))) === 16 && strlen($packed) === 4
                ? max(0, (int) $parts[1] - 96) : (int) $parts[1];
        }
        $ranges[] = [$packed, $bits];
    }
    return $ranges;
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

// The address this request comes from, as the trusted proxies report it.
function velinfo_client_address(): string
{
    // Unless a trusted proxy speaks for it, the peer is answered as the web
    // server gives it.
    $peer = $_SERVER['REMOTE_ADDR'] ?? '';
    $setting = $_SERVER['VELINFO_TRUSTED_PROXIES'] ?? getenv('VELINFO_TRUSTED_PROXIES');
    $trusted = velinfo_trusted_proxies(is_string($setting) ? $setting : '');
    $peerAddress = velinfo_address($peer);
    if (!$trusted || $peerAddress === null || !velinfo_is_trusted($peerAddress, $trusted)) {
        return $peer;
    }
    $cloudflare = $_SERVER['HTTP_CF_CONNECTING_IP'] ?? null;
    if ($cloudflare !== null) {
        return strlen($cloudflare) <= VELINFO_MAX_HEADER ? (velinfo_address($cloudflare) ?? $peer) : $peer;
    }
    $forwarded = $_SERVER['HTTP_X_FORWARDED_FOR'] ?? '';
    if ($forwarded === '' || strlen($forwarded) > VELINFO_MAX_HEADER) {
        return $peer;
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
echo velinfo_client_address();
