"""The web-server configurations of service/README.md as an admin uses them:
every nginx block of the guide together in one nginx (as on a host that
serves velinfo and redirects another name), which must pass `nginx -t` and
answer the address through each block; and the Apache site file with the
PHP-FPM configuration the guide enables, which must pass Apache's
configuration test (what `apache2ctl configtest` runs) and answer too. Then
the usual mistakes, made on those same lines: a name the block does not
have, a front proxy that does not pass Host, PHP-FPM stopped, the trust
setting at server level, Apache without PHP-FPM's configuration; each must
give what the guide's table says it gives.

Only what a host has and a test cannot: port 80 becomes a free loopback
port, /var/www/velinfo a folder of the test's, and the PHP-FPM socket the
test's own FPM; every other line is the guide's, as written.
"""
import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import time

from servers import SERVICE, exchange, free_port, php_fpm

GUIDE = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "README.md"))
APACHE_MODULES = "/usr/lib/apache2/modules"


def blocks(kind):
    return re.findall(rf"```{kind}\n(.*?)```", open(GUIDE).read(), re.S)


def localise(text, port, www, socket_path):
    """The guide's lines with this test's port, folder and FPM socket."""
    text = re.sub(r"listen 80;", f"listen 127.0.0.1:{port};", text)
    text = re.sub(r"listen \[::\]:80\b", f"listen [::1]:{port}", text)
    text = text.replace("<VirtualHost *:80>", f"<VirtualHost *:{port}>")
    text = text.replace("include fastcgi_params;", "include /etc/nginx/fastcgi_params;")
    text = re.sub(r"/run/php/php[0-9.]+-fpm\.sock", socket_path, text)
    return text.replace("/var/www/velinfo", os.path.join(www, "velinfo"))


def server_names(block):
    return re.findall(r"^\s*server_name\s+([^;\s]+);", block, re.M)


def wait_for(port, process, seconds=10):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if process.poll() is not None:
            return False
        try:
            with socket.create_connection(("127.0.0.1", port), timeout=0.2):
                return True
        except OSError:
            time.sleep(0.05)
    return False


def get(port, host, path="/getip.php", address="127.0.0.1", headers=""):
    bracketed = f"[{address}]" if ":" in address else address
    request = f"GET {path} HTTP/1.0\r\nHost: {host}\r\nUser-Agent: wxWidgets 2.x\r\n{headers}\r\n".encode()
    source = "::1" if ":" in address else "127.0.0.1"
    try:
        return exchange(port, request, source=source, host=address)
    except OSError as error:
        return None, {}, f"no answer from {bracketed}:{port}: {error}".encode()


class Check:
    def __init__(self):
        self.failed = 0

    def __call__(self, ok, what, detail=""):
        print(f"{'ok  ' if ok else 'FAIL'} {what}" + ("" if ok or not detail else f"\n     {detail}"))
        self.failed += not ok


def start_fpm(d, socket_path):
    conf = os.path.join(d, "php-fpm.conf")
    with open(conf, "w") as f:
        f.write(f"[global]\npid = {d}/php-fpm.pid\nerror_log = {d}/php-fpm.log\ndaemonize = no\n"
                f"[velinfo]\nlisten = {socket_path}\nlisten.mode = 0666\npm = static\npm.max_children = 2\n")
    command = [php_fpm(), "--fpm-config", conf, "--nodaemonize"]
    if os.geteuid() == 0:
        command.append("--allow-to-run-as-root")
    return subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def nginx_conf(d, name, port, www, socket_path, servers):
    conf = os.path.join(d, name)
    with open(conf, "w") as f:
        f.write(f"pid {d}/nginx.pid;\nerror_log {d}/nginx-error.log;\nevents {{}}\nhttp {{\n"
                f"    access_log off;\n    client_body_temp_path {d}/body;\n    fastcgi_temp_path {d}/fastcgi;\n"
                f"    proxy_temp_path {d}/proxy;\n    uwsgi_temp_path {d}/uwsgi;\n    scgi_temp_path {d}/scgi;\n")
        for block in servers:
            f.write(localise(block, port, www, socket_path))
        f.write("}\n")
    return conf


def nginx_part(check, d, www, socket_path):
    port = free_port()
    servers = [b for b in blocks("nginx") if re.search(r"^server \{", b, re.M)]
    check(len(servers) >= 3, f"the guide has its nginx server blocks ({len(servers)})")
    conf = nginx_conf(d, "nginx-all.conf", port, www, socket_path, servers)
    test = subprocess.run(["nginx", "-t", "-p", d, "-c", conf], capture_output=True, text=True)
    check(test.returncode == 0, "all of the guide's nginx blocks together pass nginx -t", test.stderr.strip())
    if test.returncode != 0:
        return
    # Two blocks for one name are two ways of serving it (with PHP, without):
    # each is served in a round of its own, with every block for other names.
    rounds = []
    for block in servers:
        names = set(server_names(block))
        for r in rounds:
            if not names & {n for other in r for n in server_names(other)}:
                r.append(block)
                break
        else:
            rounds.append([block])
    for number, blocks_of_round in enumerate(rounds):
        conf = nginx_conf(d, f"nginx-{number}.conf", port, www, socket_path, blocks_of_round)
        nginx = subprocess.Popen(["nginx", "-p", d, "-c", conf, "-g", "daemon off;"],
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            if not wait_for(port, nginx):
                check(False, "nginx starts with the guide's blocks", open(os.path.join(d, "nginx-error.log")).read())
                continue
            for block in blocks_of_round:
                kind = "without PHP" if "return 200 $remote_addr" in block else "with PHP-FPM"
                for name in server_names(block):
                    for address, want in (("127.0.0.1", b"127.0.0.1"), ("::1", b"::1")):
                        status, _, body = get(port, name, address=address)
                        check(status == 200 and body == want,
                              f"nginx {kind}, server {name}: the address through the guide's block over {address}",
                              f"got {status} {body[:80]!r}")
                if "return 301" in block:
                    name = server_names(block)[0]
                    status, headers, _ = get(port, name, path="/")
                    check(status == 301 and headers.get("location", "").startswith("https://"),
                          f"nginx, server {name}: every other path still goes to HTTPS", f"got {status}")
        finally:
            nginx.terminate()
            nginx.wait(timeout=10)


def apache_part(check, d, www, socket_path):
    apache = shutil.which("apache2") or "/usr/sbin/apache2"
    if not os.path.exists(apache):
        check(False, "Apache is installed (apache2-bin)")
        return
    sites = [b for b in blocks("apache") if "<VirtualHost" in b]
    check(len(sites) == 1, f"the guide has one Apache site ({len(sites)})")
    if not sites:
        return
    versions = sorted(f for f in os.listdir("/etc/apache2/conf-available") if re.match(r"php[0-9.]+-fpm\.conf$", f))
    if not versions:
        check(False, "PHP-FPM's Apache configuration is installed (php-fpm)")
        return
    port = free_port()
    fpm_conf = localise(open(os.path.join("/etc/apache2/conf-available", versions[-1])).read(), port, www, socket_path)
    user = "User www-data\nGroup www-data\n" if os.geteuid() == 0 else ""
    modules = "".join(f"LoadModule {m}_module {APACHE_MODULES}/mod_{m}.so\n" for m in
                      ("mpm_event", "authz_core", "mime", "dir", "env", "setenvif", "proxy", "proxy_fcgi"))
    conf = os.path.join(d, "apache2.conf")
    with open(conf, "w") as f:
        # What Debian's apache2.conf gives every site: nothing outside the
        # web root, the web root to all.
        f.write(f"ServerRoot {d}\nDefaultRuntimeDir {d}\nPidFile {d}/apache2.pid\nErrorLog {d}/apache-error.log\n"
                f"Mutex file:{d} default\n{user}{modules}Listen 127.0.0.1:{port}\nServerName localhost\n"
                f"TypesConfig /etc/mime.types\n"
                f"<Directory />\n    AllowOverride None\n    Require all denied\n</Directory>\n"
                f"<Directory {www}/>\n    Require all granted\n</Directory>\n"
                f"# a2enconf {versions[-1][:-5]}\n{fpm_conf}\n# a2ensite velinfo\n{localise(sites[0], port, www, socket_path)}\n")
    test = subprocess.run([apache, "-t", "-f", conf], capture_output=True, text=True)
    check(test.returncode == 0, "the guide's Apache site passes Apache's configuration test", test.stderr.strip())
    if test.returncode != 0:
        return
    server = subprocess.Popen([apache, "-f", conf, "-DFOREGROUND"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        if not wait_for(port, server):
            log = os.path.join(d, "apache-error.log")
            check(False, "Apache starts with the guide's site", open(log).read() if os.path.exists(log) else "")
            return
        name = re.search(r"ServerName\s+(\S+)", sites[0]).group(1)
        status, _, body = get(port, name)
        check(status == 200 and body == b"127.0.0.1", f"Apache, {name}: the address through PHP-FPM",
              f"got {status} {body[:80]!r}")
    finally:
        server.terminate()
        server.wait(timeout=10)
    apache_mistakes(check, apache, open(conf).read(), d, port, name)


def table_row(first_cell):
    """The guide's row for what the first check printed."""
    for line in open(GUIDE).read().splitlines():
        if line.startswith("| " + first_cell):
            return line
    return ""


def serve_nginx(d, name, port, www, socket_path, servers, extra=""):
    conf = nginx_conf(d, name, port, www, socket_path, servers)
    if extra:
        text = open(conf).read()
        open(conf, "w").write(text[:text.rindex("}")] + extra + "}\n")
    nginx = subprocess.Popen(["nginx", "-p", d, "-c", conf, "-g", "daemon off;"],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return nginx


def mistakes_part(check, d, www, socket_path):
    """The usual mistakes, made on the guide's own nginx block and Apache
    site: each gives what the guide's table says it gives."""
    php = next(b for b in blocks("nginx") if "fastcgi_pass" in b and "return 301" not in b)
    name = server_names(php)[0]
    port, front = free_port(), free_port()
    empty = os.path.join(d, "default-site")
    os.makedirs(empty, exist_ok=True)
    # Debian's default site, which answers every name no block has.
    default = (f"server {{\n    listen 127.0.0.1:{port} default_server;\n    root {empty};\n}}\n")

    def run(label, servers, requests, extra=""):
        nginx = serve_nginx(d, f"nginx-{label}.conf", port, www, socket_path, servers, default + extra)
        try:
            if not wait_for(port, nginx):
                check(False, f"nginx starts ({label})", open(os.path.join(d, "nginx-error.log")).read())
                return
            for ask, judge, what in requests:
                status, _, body = ask()
                check(judge(status, body), what, f"got {status} {body[:80]!r}")
        finally:
            nginx.terminate()
            nginx.wait(timeout=10)

    row404 = table_row("`404 Not Found`")
    check("does not pass `Host`" in row404 and "by IP" in row404,
          "the table's 404 row names a proxy that does not pass Host and an address asked by IP")
    # Asked by the server's IP, not its name; and through a front nginx
    # whose proxy_pass sends its own Host.
    front_block = (f"server {{\n    listen 127.0.0.1:{front};\n    server_name {name};\n"
                   f"    location / {{ proxy_pass http://127.0.0.1:{port}; }}\n}}\n")
    run("wrong-name", [php], [
        (lambda: get(port, "127.0.0.1"), lambda st, b: st == 404, "asked by IP: the default site's 404, as the table says"),
        (lambda: get(front, name), lambda st, b: st == 404,
         "a front nginx that does not pass Host: the default site's 404, as the table says"),
    ], front_block)
    # PHP-FPM stopped: its socket is gone.
    row502 = table_row("`502 Bad Gateway`")
    check("not running" in row502, "the table's 502/503 row says PHP-FPM is not running")
    stopped = php.replace("/run/php/php8.2-fpm.sock", os.path.join(d, "stopped-fpm.sock"))
    run("fpm-stopped", [stopped], [
        (lambda: get(port, name), lambda st, b: st == 502, "PHP-FPM stopped: nginx answers 502, as the table says")])
    # The trust setting written at server level never reaches PHP; inside
    # the location, as the guide says, it does.
    row_proxy = table_row("the proxy's address")
    check("at server level" in row_proxy, "the table says a fastcgi_param at server level gives the proxy's address")
    setting = 'fastcgi_param VELINFO_TRUSTED_PROXIES "127.0.0.1";'
    server_level = php.replace(f"server_name {name};", f"server_name {name};\n    {setting}", 1)
    in_location = php.replace('#fastcgi_param VELINFO_TRUSTED_PROXIES "10.0.0.0/24";', setting, 1)
    check(in_location != php, "the guide's block has the commented trust setting in its location")
    forwarded = "X-Forwarded-For: 203.0.113.9\r\n"
    run("server-level", [server_level], [
        (lambda: get(port, name, headers=forwarded), lambda st, b: st == 200 and b == b"127.0.0.1",
         "a fastcgi_param at server level is dropped: the proxy's address, as the table says")])
    run("in-location", [in_location], [
        (lambda: get(port, name, headers=forwarded), lambda st, b: st == 200 and b == b"203.0.113.9",
         "the same setting inside the location, as the guide writes it: the player's address")])


def apache_mistakes(check, apache, conf_text, d, port, name):
    """Apache without PHP-FPM's configuration serves the source; with
    PHP-FPM stopped it answers 503: both as the table says."""
    row_source = table_row("the script's own source")
    row503 = table_row("`502 Bad Gateway`")
    check("a2enconf" in row_source and "503 Service Unavailable" in row503,
          "the table names the source served (a2enconf) and Apache's 503")
    for label, text, judge, what in (
            ("no-fpm", re.sub(r"# a2enconf .*?# a2ensite", "# a2ensite", conf_text, flags=re.S),
             lambda st, b: st == 200 and b.startswith(b"<?php"), "Apache without a2enconf: the script's source"),
            ("fpm-stopped", conf_text.replace("php-fpm.sock", "stopped-fpm.sock"),
             lambda st, b: st == 503, "PHP-FPM stopped: Apache answers 503")):
        conf = os.path.join(d, f"apache2-{label}.conf")
        open(conf, "w").write(text)
        server = subprocess.Popen([apache, "-f", conf, "-DFOREGROUND"], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.DEVNULL)
        try:
            if not wait_for(port, server):
                check(False, f"Apache starts ({label})")
                continue
            status, _, body = get(port, name)
            check(judge(status, body), what + ", as the table says", f"got {status} {body[:80]!r}")
        finally:
            server.terminate()
            server.wait(timeout=10)


def paths_for_both_releases(check):
    """Each PHP path the guide writes for Debian 12 (8.2) says Debian 13's
    beside it (8.4), and the table says what a wrong one gives."""
    text = open(GUIDE).read()
    lines = text.splitlines()
    for i, line in enumerate(lines):
        if re.search(r"php8\.2|/php/8\.2", line):
            check("8.4" in line + " ".join(lines[i + 1:i + 2]),
                  f"the guide gives Debian 13's path beside {line.strip()[:70]!r}")
    # nginx says 502 where PHP-FPM cannot be reached, Apache 503.
    check(re.search(r"^\| `502 Bad Gateway` \(nginx\) or `503 Service Unavailable` \(Apache\) \|", text, re.M)
          is not None, "the guide's table says what \"502 Bad Gateway\" and Apache's 503 mean")


def main():
    check = Check()
    paths_for_both_releases(check)
    d = tempfile.mkdtemp(prefix="velinfo-guide-")
    os.chmod(d, 0o755)  # the servers' workers run as another user when started by root
    www = os.path.join(d, "www")
    os.makedirs(os.path.join(www, "velinfo"))
    shutil.copy(SERVICE, os.path.join(www, "velinfo", "getip.php"))
    for path in (www, os.path.join(www, "velinfo"), os.path.join(www, "velinfo", "getip.php")):
        os.chmod(path, 0o755 if os.path.isdir(path) else 0o644)
    socket_path = os.path.join(d, "php-fpm.sock")
    fpm = start_fpm(d, socket_path)
    try:
        deadline = time.monotonic() + 10
        while not os.path.exists(socket_path) and time.monotonic() < deadline and fpm.poll() is None:
            time.sleep(0.05)
        check(os.path.exists(socket_path), "PHP-FPM is up")
        nginx_part(check, d, www, socket_path)
        mistakes_part(check, d, www, socket_path)
        apache_part(check, d, www, socket_path)
    finally:
        fpm.terminate()
        fpm.wait(timeout=10)
        shutil.rmtree(d, ignore_errors=True)
    print(f"service guide: {'all passed' if not check.failed else f'{check.failed} failed'}")
    return 1 if check.failed else 0


if __name__ == "__main__":
    sys.exit(main())
