"""Plain RGBA PNG files from python3 alone, deterministic: zlib level 9, no ancillary chunks."""
import struct
import zlib


def encode(w, h, rgba):
    """The file's bytes for w x h pixels of 8-bit RGBA, rows from the top (a flat sequence)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xffffffff)
    rows = b"".join(b"\x00" + bytes(rgba[y * w * 4:(y + 1) * w * 4]) for y in range(h))  # filter: none
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
