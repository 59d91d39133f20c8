#!/usr/bin/env python3
"""Writes the archive fixtures with an implementation of the container made
apart from the C++ one (Python's hashlib and the `cryptography` package), so
the tests check the byte layout, not just that the code agrees with itself.

whole-drawer.pelk: format 1, password "correct horse battery", 100,000
rounds. Its records are cut at 1,000 bytes of plaintext (readers accept any
chunk size), so a small file still has many records.
"""
import base64, hashlib, json, os, struct
from cryptography.hazmat.primitives.ciphers.aead import AESGCM

HERE = os.path.dirname(os.path.abspath(__file__))
PASSWORD = "correct horse battery"
SALT = bytes(range(32))
ROUNDS = 100000
ROOT_KEY = bytes([0x11] * 32)


def database_bytes():
    # Deterministic, not compressible-looking content.
    out = bytearray()
    counter = 0
    while len(out) < 5000:
        out += hashlib.sha256(b"db%d" % counter).digest()
        counter += 1
    return bytes(out[:5000])


FILES = [
    ("vault.sqlite", database_bytes()),
    ("attachments/0f5e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b", b"attachment one\n" * 7),
    ("attachments/A1B2C3D4-E5F6-4A7B-8C9D-0E1F2A3B4C5D", b""),
]


def main():
    manifest = json.dumps({
        "format": 1, "createdAt": 1700000000123, "schemaVersion": 1,
        "salt": base64.b64encode(SALT).decode(), "rounds": ROUNDS,
    }, separators=(",", ":")).encode()
    payload = json.dumps({
        "rootKey": base64.b64encode(ROOT_KEY).decode(),
        "entries": [{"name": n, "size": len(b), "digest": hashlib.sha256(b).hexdigest()} for n, b in FILES],
    }, separators=(",", ":")).encode()
    stream = struct.pack(">I", len(payload)) + payload + b"".join(b for _, b in FILES)

    key = hashlib.pbkdf2_hmac("sha256", PASSWORD.encode(), SALT, ROUNDS, 32)
    prefix = hashlib.sha256(manifest).digest()
    chunks = [stream[i:i + 1000] for i in range(0, len(stream), 1000)]
    out = bytearray(b"ZUZARAVO" + struct.pack(">HI", 1, len(manifest)) + manifest)
    for index, chunk in enumerate(chunks):
        final = index == len(chunks) - 1
        nonce = b"\0" * 4 + struct.pack(">Q", index)
        aad = prefix + struct.pack(">Q", index) + (b"\1" if final else b"\0")
        record = nonce + AESGCM(key).encrypt(nonce, chunk, aad)
        out += struct.pack(">I", len(record)) + record
    with open(os.path.join(HERE, "whole-drawer.pelk"), "wb") as f:
        f.write(out)
    print("records:", len(chunks), "bytes:", len(out))


if __name__ == "__main__":
    main()
