"""The address service under the web servers hosts use: nginx with PHP-FPM,
and the PHP-free nginx variant, each behind a second nginx as the proxy in
front. Everything runs on loopback, on free ports, from configuration and
runtime folders of its own; nothing of the system's instances is touched.

Loopback is all of 127.0.0.0/8, so each role has an address of its own:
    127.0.0.2  the trusted proxy (the front nginx binds to it)
    127.0.0.3  an untrusted proxy
    127.0.0.4  another trusted hop, further out
    127.0.0.9  a player
"""
import contextlib
import os
import shutil
import socket
import subprocess
import tempfile
import time

SERVICE = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", "getip.php"))
TRUSTED = "127.0.0.2, 127.0.0.4/32, 10.20.0.0/16"
NO_CACHE = "no-store, no-cache, must-revalidate, max-age=0"
# Ranges that end inside a byte, as Cloudflare's (/20, /22) and an IPv6 /29 do.
RANGES = "127.0.16.0/20, 127.0.4.0/22, ::1/127"


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def php_fpm():
    for name in sorted(os.listdir("/usr/sbin"), reverse=True):
        if name.startswith("php-fpm"):
            return os.path.join("/usr/sbin", name)
    raise SystemExit("php-fpm is not installed")


class Servers:
    """Starts PHP-FPM and nginx with the backends and the proxies in front;
    stops them on exit. `ports` names each entry point."""

    def __init__(self, workers=1, children=4):
        self.dir = tempfile.mkdtemp(prefix="velinfo-servers-")
        os.chmod(self.dir, 0o755)  # nginx's workers run as another user when started by root
        self.workers, self.children = workers, children
        self.ports = {name: free_port() for name in
                      ("php", "php_unconfigured", "nginx_only", "mapped",
                       "php_cf", "php_real_ip", "php_mapped8", "php_mapped120", "php_malformed", "nginx_only_cf",
                       "front_php", "front_php_unconfigured", "front_nginx_only",
                       "untrusted_front_php", "untrusted_front_nginx_only",
                       "front_php_unix", "php_realip_underscores", "php_builtin", "php_ranges")}
        self.processes = []

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.__exit__(None, None, None)
            raise
        return self

    def __exit__(self, *exc):
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=5)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.dir, ignore_errors=True)

    def _write(self, name, text):
        path = os.path.join(self.dir, name)
        with open(path, "w") as f:
            f.write(text)
        return path

    def _start(self):
        d, p = self.dir, self.ports
        socket_path = os.path.join(d, "php-fpm.sock")
        fpm_conf = self._write("php-fpm.conf", f"""
[global]
pid = {d}/php-fpm.pid
error_log = {d}/php-fpm.log
daemonize = no
[velinfo]
listen = {socket_path}
; nginx's workers run as another user
listen.mode = 0666
pm = static
pm.max_children = {self.children}
""")
        fpm = [php_fpm(), "--fpm-config", fpm_conf, "--nodaemonize", "-d", "opcache.enable=1"]
        if os.geteuid() == 0:
            fpm.append("--allow-to-run-as-root")
        self.processes.append(subprocess.Popen(fpm, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))

        def php_backend(port, trusted, header=None):
            param = f'fastcgi_param VELINFO_TRUSTED_PROXIES "{trusted}";' if trusted else ""
            if header:
                param += f'\n            fastcgi_param VELINFO_REAL_IP_HEADER "{header}";'
            return f"""
    server {{
        listen 127.0.0.1:{port};
        listen [::1]:{port};
        location = /getip.php {{
            include /etc/nginx/fastcgi_params;
            fastcgi_param SCRIPT_FILENAME {SERVICE};
            {param}
            fastcgi_pass unix:{socket_path};
        }}
    }}"""

        def front(port, backend, bind):
            return f"""
    server {{
        listen 127.0.0.1:{port};
        location / {{
            proxy_pass http://127.0.0.1:{backend};
            proxy_bind {bind};
            proxy_set_header Host $http_host;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
        }}
    }}"""

        real_ip = "\n".join(f"        set_real_ip_from {r.strip()};" for r in TRUSTED.split(","))
        unix_backend = os.path.join(d, "backend.sock")

        def nginx_only(port, header):
            return f"""
    server {{
        listen 127.0.0.1:{port};
        listen [::1]:{port};
{real_ip}
        real_ip_header {header};
        real_ip_recursive on;
        location = /getip.php {{
            default_type text/plain;
            add_header Cache-Control "{NO_CACHE}" always;
            add_header Pragma no-cache always;
            add_header Expires 0 always;
            return 200 $remote_addr;
        }}
    }}"""
        conf = self._write("nginx.conf", f"""
worker_processes {self.workers};
daemon off;
master_process on;
pid {d}/nginx.pid;
error_log {d}/nginx-error.log;
events {{ worker_connections 4096; }}
http {{
    access_log off;
    client_body_temp_path {d}/body;
    proxy_temp_path {d}/proxy;
    fastcgi_temp_path {d}/fastcgi;
    uwsgi_temp_path {d}/uwsgi;
    scgi_temp_path {d}/scgi;
    server_tokens off;
{php_backend(p["php"], TRUSTED)}
{php_backend(p["php_unconfigured"], "")}
{php_backend(p["php_cf"], TRUSTED, "CF-Connecting-IP")}
{php_backend(p["php_real_ip"], TRUSTED, "X-Real-IP")}
{php_backend(p["php_mapped8"], "::ffff:127.0.0.2/8")}
{php_backend(p["php_mapped120"], "::ffff:127.0.0.2/120")}
{php_backend(p["php_malformed"], "127.0.0.2/33, not-a-proxy, ::ffff:10.0.0.0/95")}
{php_backend(p["php_ranges"], RANGES)}
    server {{
        # A dual-stack socket: an IPv4 peer comes as ::ffff:a.b.c.d.
        listen [::ffff:127.0.0.1]:{p["mapped"]} ipv6only=off;
        location = /getip.php {{
            include /etc/nginx/fastcgi_params;
            fastcgi_param SCRIPT_FILENAME {SERVICE};
            fastcgi_param VELINFO_TRUSTED_PROXIES "{TRUSTED}";
            fastcgi_pass unix:{socket_path};
        }}
    }}
    # The PHP-free variant: the realip module does the proxy part.
{nginx_only(p["nginx_only"], "X-Forwarded-For")}
{nginx_only(p["nginx_only_cf"], "CF-Connecting-IP")}
{front(p["front_php"], p["php"], "127.0.0.2")}
{front(p["front_php_unconfigured"], p["php_unconfigured"], "127.0.0.2")}
{front(p["front_nginx_only"], p["nginx_only"], "127.0.0.2")}
{front(p["untrusted_front_php"], p["php"], "127.0.0.3")}
{front(p["untrusted_front_nginx_only"], p["nginx_only"], "127.0.0.3")}
    # A backend that its proxy reaches over a Unix socket: PHP's peer is "unix:".
    server {{
        listen unix:{unix_backend};
        location = /getip.php {{
            include /etc/nginx/fastcgi_params;
            fastcgi_param SCRIPT_FILENAME {SERVICE};
            fastcgi_param VELINFO_TRUSTED_PROXIES "{TRUSTED}";
            fastcgi_pass unix:{socket_path};
        }}
    }}
    server {{
        listen 127.0.0.1:{p["front_php_unix"]};
        location / {{
            proxy_pass http://unix:{unix_backend}:;
            proxy_set_header X-Forwarded-For $proxy_add_x_forwarded_for;
        }}
    }}
    # The guide's way when the server passes header names with "_": nginx's
    # realip module reads the header by its exact name, PHP only the peer.
    server {{
        listen 127.0.0.1:{p["php_realip_underscores"]};
        underscores_in_headers on;
{real_ip}
        real_ip_header X-Real-IP;
        location = /getip.php {{
            include /etc/nginx/fastcgi_params;
            fastcgi_param SCRIPT_FILENAME {SERVICE};
            fastcgi_pass unix:{socket_path};
        }}
    }}
}}
""")
        self.processes.append(subprocess.Popen(["nginx", "-p", d, "-c", conf, "-e", f"{d}/nginx-error.log"],
                                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        # PHP's built-in server, which keeps the request's own header names.
        root = os.path.join(d, "builtin")
        os.mkdir(root)
        shutil.copy(SERVICE, root)
        self.processes.append(subprocess.Popen(
            ["php", "-S", f"127.0.0.1:{p['php_builtin']}", "-t", root],
            env=dict(os.environ, VELINFO_TRUSTED_PROXIES=TRUSTED, VELINFO_REAL_IP_HEADER="X-Real-IP"),
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        deadline = time.monotonic() + 10
        while time.monotonic() < deadline:
            if os.path.exists(socket_path) and all(self._answers(port) for port in p.values()):
                return
            if any(process.poll() is not None for process in self.processes):
                break
            time.sleep(0.05)
        logs = "".join(open(os.path.join(d, f)).read() for f in ("nginx-error.log", "php-fpm.log")
                       if os.path.exists(os.path.join(d, f)))
        raise SystemExit(f"the servers did not start:\n{logs}")

    def error_log(self):
        """What PHP logged through nginx (FastCGI's stderr) so far."""
        path = os.path.join(self.dir, "nginx-error.log")
        return open(path, errors="replace").read() if os.path.exists(path) else ""

    @staticmethod
    def _answers(port):
        with contextlib.suppress(OSError), socket.socket() as s:
            s.settimeout(0.2)
            s.connect(("127.0.0.1", port))
            return True
        return False


def exchange(port, request, source="127.0.0.9", host="127.0.0.1", timeout=5):
    """Sends the raw request from `source` and reads the reply until the
    server closes: (status code, headers as a dict of lower-case names, body)."""
    family = socket.AF_INET6 if ":" in host else socket.AF_INET
    with socket.socket(family) as s:
        s.settimeout(timeout)
        s.bind((source, 0))
        s.connect((host, port))
        s.sendall(request)
        reply = b""
        while chunk := s.recv(65536):
            reply += chunk
    head, _, body = reply.partition(b"\r\n\r\n")
    lines = head.decode("latin-1").split("\r\n")
    status = int(lines[0].split()[1])
    headers = {}
    for line in lines[1:]:
        name, _, value = line.partition(":")
        headers[name.strip().lower()] = value.strip()
    return status, headers, body


def velinfo_request(port):
    """The exact bytes velinfo sends (HTTP/1.0, Host, its User-Agent)."""
    return f"GET /getip.php HTTP/1.0\r\nHost: 127.0.0.1:{port}\r\nUser-Agent: wxWidgets 2.x\r\n\r\n".encode()


def request(port, headers=(), host="127.0.0.1"):
    """velinfo's request with more headers, as a client may add them."""
    host = f"[{host}]" if ":" in host else host
    extra = "".join(f"{name}: {value}\r\n" for name, value in headers)
    return f"GET /getip.php HTTP/1.0\r\nHost: {host}:{port}\r\nUser-Agent: wxWidgets 2.x\r\n{extra}\r\n".encode()
