#!/usr/bin/env bash
# End to end: the app started behind a proxy (http_proxy and https_proxy name
# a recording proxy on this machine, no no_proxy), with Ollama's server on the
# loopback and a DeepSeek key. Ollama's models are read from its server
# directly: the proxy relays nothing to this machine, so whose server answered
# is told by its own socket, never by the proxy's. DeepSeek's request does go
# to the proxy (it asks to tunnel to DeepSeek's host and is refused), which
# shows the proxy was in use.
#
#   proxy-under-xvfb.sh <meterix> <accessible-texts>
set -euo pipefail
source "$(dirname "$0")/lib.sh"
start_display 2 "<meterix> <accessible-texts>" "$@"
app=$1 texts=$2
home=$(mktemp -d)
settings="$home/.config/Meterix/Meterix.conf"
mkdir -p "$(dirname "$settings")"
printf '[General]\nhasCustomizedProviders=true\nenabledProvidersJSON="[%s]"\nappLanguage=english\n' \
    '\"ollama\",\"deepseek\"' > "$settings"

# Ollama's server and the proxy, each on a port of its own; the proxy writes
# every request line it gets to proxy.log and relays none of them.
python3 - "$home" <<'EOF' > "$home/python.log" 2>&1 &
import http.server, os, sys, threading
home = sys.argv[1]
class Ollama(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = b'{"models":[{"name":"proxy-check:1b","size":1073741824}]}'
        self.send_response(200); self.send_header("Content-Length", str(len(body))); self.end_headers()
        self.wfile.write(body)
class Proxy(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        with open(home + "/proxy.log", "a") as log: log.write(self.requestline + "\n")
        self.send_response(403); self.send_header("Content-Length", "0"); self.end_headers()
    do_CONNECT = do_GET
servers = [http.server.ThreadingHTTPServer(("127.0.0.1", 0), h) for h in (Ollama, Proxy)]
for s in servers: threading.Thread(target=s.serve_forever, daemon=True).start()
with open(home + "/ports.tmp", "w") as f: f.write(" ".join(str(s.server_address[1]) for s in servers) + "\n")
os.rename(home + "/ports.tmp", home + "/ports")
threading.Event().wait()
EOF
pids+=($!)
wait_for "$hang" test -s "$home/ports" || fail "the servers did not start: $(cat "$home/python.log")"
read -r ollama_port proxy_port < "$home/ports"
touch "$home/proxy.log"

proxy="http://127.0.0.1:$proxy_port"
start_app OLLAMA_HOST="127.0.0.1:$ollama_port" http_proxy="$proxy" https_proxy="$proxy" DEEPSEEK_API_KEY=sk-proxy-check
wait_for "$hang" bar_shown || fail "the bar never showed"
wait_for "$hang" figure_shown Ollama 100 || fail "Ollama's models were never read: $(read_app)"
wait_for "$hang" grep -q "CONNECT api.deepseek.com" "$home/proxy.log" ||
    fail "DeepSeek's request never went to the proxy (was the proxy in use?): $(cat "$home/proxy.log")"
! grep -Eq "127\.0\.0\.1|localhost|:$ollama_port|/api/tags" "$home/proxy.log" ||
    fail "the proxy was asked for this machine's Ollama: $(cat "$home/proxy.log")"
stop_app
echo "PASS: Ollama on the loopback read past the proxy, which relayed: $(tr '\n' ';' < "$home/proxy.log")"
