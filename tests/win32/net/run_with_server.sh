#!/usr/bin/env bash
# Runs COMMAND with the fetcher's local https server (fetch_server.py) listening, then ends the
# server and exits with COMMAND's status.
#
# usage: run_with_server.sh FOLDER COMMAND [ARGS...]
#
# FOLDER is made afresh: a test authority and a server certificate for 127.0.0.1 and localhost
# signed by it, a second authority and its certificate for the same names (which nobody trusts),
# and the bodies the server offers (a picture-of-the-day document, feeds of each kind, a JPEG and
# a PNG picture, a feed with an entity bomb, an HTML page named as a picture). COMMAND gets
# WALLVANE_FETCH_FOLDER, the folder as a Windows path (Wine's drive Z:), where it finds
# "ports" (the trusted and the untrusted port), ca.der (the authority to trust) and files/.
set -euo pipefail

folder=${1:?usage: run_with_server.sh FOLDER COMMAND [ARGS...]}
shift
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
rm -rf "$folder"
mkdir -p "$folder/files"
folder=$(cd "$folder" && pwd)
cd "$folder"

# Makes authority NAME (NAME-ca.pem, NAME-ca.key) and a certificate for this machine's
# addresses signed by it (OUT.pem, OUT.key).
make_certificates() {
    local name=$1 out=$2
    openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj "/CN=Wallvane test authority $name" \
        -addext basicConstraints=critical,CA:TRUE -addext keyUsage=critical,keyCertSign,cRLSign \
        -keyout "$name-ca.key" -out "$name-ca.pem" 2>/dev/null
    openssl req -newkey rsa:2048 -nodes -subj /CN=127.0.0.1 -keyout "$out.key" -out "$out.csr" \
        2>/dev/null
    printf '%s\n' 'basicConstraints=critical,CA:FALSE' 'keyUsage=critical,digitalSignature,keyEncipherment' \
        'extendedKeyUsage=serverAuth' 'subjectAltName=IP:127.0.0.1,DNS:127.0.0.1,DNS:localhost' >"$out.ext"
    openssl x509 -req -in "$out.csr" -CA "$name-ca.pem" -CAkey "$name-ca.key" -CAcreateserial \
        -days 2 -extfile "$out.ext" -out "$out.pem" 2>/dev/null
}
make_certificates trusted server
make_certificates stranger stranger
openssl x509 -in trusted-ca.pem -outform der -out ca.der

# The bodies: small made-up documents of each kind, and pictures made here.
python3 - files <<'PY'
import os, struct, sys, zlib
out = sys.argv[1]
def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
rows = b"".join(b"\0" + b"".join(bytes((40 * x, 40 * y, 200)) for x in range(6)) for y in range(4))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", 6, 4, 8, 2, 0, 0, 0))
       + chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))
open(os.path.join(out, "picture.png"), "wb").write(png)
ppm = b"P6\n16 8\n255\n" + b"".join(bytes((16 * x, 32 * y, 128)) for y in range(8) for x in range(16))
open(os.path.join(out, "picture.ppm"), "wb").write(ppm)
PY
cjpeg -quality 90 files/picture.ppm >files/picture.jpg
rm files/picture.ppm

cat >files/potd.json <<'JSON'
{"image": {"title": "File:Test lighthouse at dusk.jpg",
  "image": {"source": "https://127.0.0.1/files/picture.jpg", "width": 16, "height": 8},
  "thumbnail": {"source": "https://127.0.0.1/files/picture.png", "width": 6, "height": 4},
  "file_page": "https://127.0.0.1/files/lighthouse.html",
  "artist": {"text": "A. Photographer"},
  "license": {"type": "CC BY-SA 4.0", "url": "https://creativecommons.org/licenses/by-sa/4.0"},
  "description": {"text": "A lighthouse at dusk.", "lang": "en"}}}
JSON
cat >files/rss.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0"><channel><title>Test pictures</title><ttl>720</ttl>
<item><title>Harbour</title><link>https://127.0.0.1/harbour</link>
<enclosure url="https://127.0.0.1/files/picture.jpg" length="1000" type="image/jpeg"/></item>
</channel></rss>
XML
cat >files/mrss.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<rss version="2.0" xmlns:media="http://search.yahoo.com/mrss/"><channel><title>Test media</title>
<item><title>Meadow</title><media:content url="https://127.0.0.1/files/picture.png" type="image/png" medium="image"/>
<media:credit>B. Painter</media:credit></item>
</channel></rss>
XML
cat >files/atom.xml <<'XML'
<?xml version="1.0" encoding="UTF-8"?>
<feed xmlns="http://www.w3.org/2005/Atom"><title>Test atom</title><id>urn:test:atom</id>
<updated>2027-01-01T00:00:00Z</updated>
<entry><title>Valley</title><id>urn:test:valley</id><updated>2027-01-01T00:00:00Z</updated>
<author><name>C. Walker</name></author>
<link rel="enclosure" type="image/jpeg" href="https://127.0.0.1/files/picture.jpg"/></entry>
</feed>
XML
cat >files/bomb.xml <<'XML'
<?xml version="1.0"?>
<!DOCTYPE rss [
<!ENTITY a "aaaaaaaaaa">
<!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">
<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;">
<!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">
<!ENTITY e "&d;&d;&d;&d;&d;&d;&d;&d;&d;&d;">
<!ENTITY f "&e;&e;&e;&e;&e;&e;&e;&e;&e;&e;">
<!ENTITY g "&f;&f;&f;&f;&f;&f;&f;&f;&f;&f;">
<!ENTITY h "&g;&g;&g;&g;&g;&g;&g;&g;&g;&g;">
<!ENTITY i "&h;&h;&h;&h;&h;&h;&h;&h;&h;&h;">
]>
<rss version="2.0"><channel><title>&i;</title></channel></rss>
XML
cat >files/page.jpg <<'HTML'
<!DOCTYPE html>
<html><head><title>Sign in</title></head><body><p>Please sign in to see this picture.</p></body></html>
HTML

python3 "$here/fetch_server.py" "$folder" 2>"$folder/server.log" &
server=$!
stop_server() {
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
trap stop_server EXIT
for _ in $(seq 100); do
    [[ -f ports ]] && break
    kill -0 "$server" 2>/dev/null || { cat server.log >&2; echo "the server did not start" >&2; exit 1; }
    sleep 0.1
done
[[ -f ports ]] || { echo "the server did not listen in time" >&2; exit 1; }

export WALLVANE_FETCH_FOLDER="Z:${folder//\//\\}"
status=0
"$@" || status=$?
exit "$status"
