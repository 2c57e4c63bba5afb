#!/usr/bin/env python3
"""Draws a few plain skin pictures (24-bit BMP files) into <installation>/ImageData for a demo
installation; the console shows its placeholder for every picture that is not there."""
import os
import struct
import sys


def bmp(path, width, height, pixel):
    """Writes a bottom-up 24-bit BMP; pixel(x, y) gives (r, g, b) with y from the top."""
    stride = (width * 3 + 3) & ~3
    rows = []
    for y in range(height - 1, -1, -1):
        row = bytearray()
        for x in range(width):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - width * 3)
        rows.append(bytes(row))
    data = b"".join(rows)
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


def solid(color):
    return lambda x, y: color


def framed(fill, edge, w, h):
    return lambda x, y: edge if x in (0, w - 1) or y in (0, h - 1) else fill


def main():
    folder = os.path.join(sys.argv[1] if len(sys.argv) > 1 else ".", "ImageData")
    os.makedirs(folder, exist_ok=True)
    pictures = [
        ("background_logo.bmp", 1280, 768, lambda x, y: (20, 40, 70) if 300 < y < 460 else (10, 20, 40)),
        ("top_info_bk.bmp", 1280, 37, solid((30, 30, 40))),
        ("top_menu_bk.bmp", 1280, 50, solid((45, 45, 60))),
        ("background_manager_new.bmp", 1280, 681, solid((60, 64, 72))),
        ("pop_progress.bmp", 450, 129, framed((225, 228, 235), (90, 90, 110), 450, 129)),
        ("progress_bar.bmp", 3, 10, solid((40, 160, 60))),
        ("zorn_connect_error_bg.bmp", 326, 167, framed((120, 20, 20), (255, 200, 0), 326, 167)),
    ]
    for i in range(1, 8):
        for state, color in ((0, (70, 70, 90)), (1, (40, 110, 170)), (2, (150, 120, 40))):
            pictures.append((f"menu_tap_0{i}_{state}.bmp", 131, 39, framed(color, (20, 20, 20), 131, 39)))
    for name in ("top_btn_close", "top_btn_minus"):
        for state, color in ((0, (90, 90, 100)), (1, (160, 60, 60))):
            pictures.append((f"{name}_{state}.bmp", 38, 36, framed(color, (20, 20, 20), 38, 36)))
    for name, width, height, pixel in pictures:
        path = os.path.join(folder, name)
        if not os.path.exists(path):
            bmp(path, width, height, pixel)


if __name__ == "__main__":
    main()
