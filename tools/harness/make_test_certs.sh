#!/usr/bin/env bash
# Makes the certificates of the HTTPS download tests in folder $1: a test authority
# (ca.pem), and keys and certificates it signed for "localhost" (good), for "localhost" but
# expired (expired), for another host (wronghost), plus a self-signed one (selfsigned).
set -euo pipefail
dir=$1
mkdir -p "$dir/newcerts"
cd "$dir"
: >index.txt
echo 1000 >serial
cat >ca.cnf <<CNF
[ ca ]
default_ca = test_ca
[ test_ca ]
dir = .
database = index.txt
new_certs_dir = newcerts
serial = serial
default_md = sha256
policy = any
copy_extensions = copy
unique_subject = no
[ any ]
commonName = supplied
CNF
key() { openssl genpkey -algorithm EC -pkeyopt ec_paramgen_curve:prime256v1 -out "$1.key" 2>/dev/null; }
key ca
openssl req -x509 -new -key ca.key -out ca.pem -subj "/CN=Download Test CA" -days 3650 \
  -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign" \
  2>/dev/null
sign() {  # name host start end
  key "$1"
  openssl req -new -key "$1.key" -out "$1.csr" -subj "/CN=$2" -addext "subjectAltName=DNS:$2" \
    2>/dev/null
  openssl ca -batch -config ca.cnf -cert ca.pem -keyfile ca.key -in "$1.csr" -out "$1.pem" \
    -notext -startdate "$3" -enddate "$4" 2>/dev/null
}
sign good localhost 20200101000000Z 20991231000000Z
sign expired localhost 20200101000000Z 20210101000000Z
sign wronghost wrong.example 20200101000000Z 20991231000000Z
key selfsigned
openssl req -x509 -new -key selfsigned.key -out selfsigned.pem -subj "/CN=localhost" -days 3650 \
  -addext "subjectAltName=DNS:localhost" 2>/dev/null
