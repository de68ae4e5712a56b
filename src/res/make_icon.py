#!/usr/bin/env python3
"""Draws wallvane.ico: a framed landscape under a weather vane, 32 x 32 pixels, 16 colours.

Run from this folder when the design changes; the .ico it writes is committed.
"""
import struct

SIZE = 32
# The standard 16-colour palette (index: R, G, B).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0),
    (0, 0, 128), (128, 0, 128), (0, 128, 128), (192, 192, 192),
    (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0),
    (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, OLIVE, NAVY, GRAY, RED, LIME, YELLOW, AQUA, WHITE, SILVER = (
    0, 1, 2, 3, 4, 8, 9, 10, 11, 14, 15, 7)
CLEAR = None


def draw():
    px = [[CLEAR] * SIZE for _ in range(SIZE)]

    def put(x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            px[y][x] = c

    # The picture frame: black outline, olive wood, a silver inner edge.
    for y in range(8, 32):
        for x in range(0, 32):
            ring = min(x, 31 - x, y - 8, 31 - y)
            if ring == 0:
                put(x, y, BLACK)
            elif ring <= 2:
                put(x, y, OLIVE)
            elif ring == 3:
                put(x, y, SILVER)
            else:
                put(x, y, AQUA)  # sky
    # The sun.
    for y in range(12, 20):
        for x in range(19, 28):
            if (x - 23) ** 2 + (y - 15) ** 2 <= 7:
                put(x, y, YELLOW)
    # Two hills, the nearer one darker.
    for x in range(4, 28):
        for y in range(21 + abs(x - 10) // 3, 28):
            put(x, y, LIME)
        for y in range(23 + abs(x - 22) // 2, 28):
            put(x, y, GREEN)
    # The weather vane above the frame: a pole, a red arrow pointing right, a navy tail.
    for y in range(1, 9):
        put(15, y, BLACK)
    for x in range(8, 23):
        put(x, 3, RED)
    for d in range(4):
        put(22 - d, 3 - d, RED)
        put(22 - d, 3 + d, RED)
    for d in range(3):
        for x in (7 + d, 8 + d, 9 + d):
            put(x, 1 + d, NAVY)
            put(x, 5 - d, NAVY)
    put(15, 0, BLACK)
    return px


def ico(px):
    xor_rows = []
    and_rows = []
    for y in reversed(range(SIZE)):  # bottom-up
        row = px[y]
        nibbles = [0 if c is CLEAR else c for c in row]
        xor_rows.append(bytes((nibbles[i] << 4) | nibbles[i + 1] for i in range(0, SIZE, 2)))
        bits = 0
        for x, c in enumerate(row):
            if c is CLEAR:
                bits |= 1 << (SIZE - 1 - x)
        and_rows.append(struct.pack(">I", bits))
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    xor = b"".join(xor_rows)
    mask = b"".join(and_rows)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0,
                         16, 0)
    image = header + palette + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open("wallvane.ico", "wb") as f:
        f.write(ico(draw()))
