#!/usr/bin/python3
"""The video site of the web view tests and the screenshots, served over HTTPS on 127.0.0.1.

Usage: fake-video-site.py PAGES WORK
Serves the pages in PAGES at a free port, printed on the first line once the server listens. An
address without a file extension is answered with the page of that name plus ".html", whatever
its query ("/" is index.html). WORK receives what is made at start: a certificate for the run and
/clip.webm, a short generated video the pages play. "/redirect?to=ADDRESS" answers with a
redirect to ADDRESS."""
import ctypes
import functools
import http.server
import os
import signal
import ssl
import subprocess
import sys
import urllib.parse

# Ends with the program that started it, also when that program is killed (PR_SET_PDEATHSIG).
ctypes.CDLL(None).prctl(1, signal.SIGTERM)

pages, work = sys.argv[1:3]
os.makedirs(work, exist_ok=True)
certificate = os.path.join(work, "certificate.pem")
key = os.path.join(work, "key.pem")
clip = os.path.join(work, "clip.webm")
subprocess.run(["openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                "-nodes", "-days", "2", "-subj", "/CN=example.test", "-keyout", key, "-out", certificate],
               check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
if not os.path.exists(clip):
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi",
                    "-i", "testsrc2=size=320x180:rate=15:duration=4", "-c:v", "libvpx", "-b:v", "300k", clip],
                   check=True)


class Handler(http.server.SimpleHTTPRequestHandler):
    def send_head(self):
        address = urllib.parse.urlsplit(self.path)
        if address.path == "/redirect":
            self.send_response(302)
            self.send_header("Location", urllib.parse.parse_qs(address.query)["to"][0])
            self.send_header("Content-Length", "0")
            self.end_headers()
            return None
        return super().send_head()

    def translate_path(self, path):
        if path.split("?")[0] == "/clip.webm":
            return clip
        local = super().translate_path(path)
        if os.path.isdir(local):
            return os.path.join(local, "index.html")
        if not os.path.splitext(local)[1]:
            return local + ".html"
        return local

    def log_message(self, format, *args):
        pass


class Server(http.server.ThreadingHTTPServer):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(certificate, key)

    # The handshake happens in the connection's own thread, so a slow client holds up no other.
    def finish_request(self, request, client_address):
        super().finish_request(self.context.wrap_socket(request, server_side=True), client_address)

    def handle_error(self, request, client_address):
        pass


server = Server(("127.0.0.1", 0), functools.partial(Handler, directory=pages))
print(server.server_address[1], flush=True)
server.serve_forever()
