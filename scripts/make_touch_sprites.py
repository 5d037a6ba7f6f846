# Draws the touch controls' sprites: white shapes on transparency, tinted by their Image colour.
import zlib, struct, math, sys
N = 128
def png(path, px):
    raw = b''.join(b'\x00' + bytes(px[y*N*4:(y+1)*N*4]) for y in range(N))
    def chunk(t, d): return struct.pack('>I', len(d)) + t + d + struct.pack('>I', zlib.crc32(t + d) & 0xffffffff)
    open(path, 'wb').write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', N, N, 8, 6, 0, 0, 0))
                           + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))
def draw(coverage):  # coverage(x, y) in [-1, 1]^2 -> 0..1, 4x supersampled
    px = bytearray(N * N * 4)
    for y in range(N):
        for x in range(N):
            a = 0.0
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    a += coverage((x + sx) / N * 2 - 1, 1 - (y + sy) / N * 2)
            i = (y * N + x) * 4
            px[i:i+4] = bytes((255, 255, 255, int(round(a / 4 * 255))))
    return px
r = lambda x, y: math.hypot(x, y)
disc = lambda R: (lambda x, y: 1.0 if r(x, y) <= R else 0.0)
ring = lambda R, w: (lambda x, y: 1.0 if abs(r(x, y) - R) <= w else 0.0)
def union(*fs): return lambda x, y: max(f(x, y) for f in fs)
def minus(f, g): return lambda x, y: f(x, y) * (1 - g(x, y))
rect = lambda x0, y0, x1, y1: (lambda x, y: 1.0 if x0 <= x <= x1 and y0 <= y <= y1 else 0.0)
def chevron(up):
    def f(x, y):
        yy = y if up else -y
        return 1.0 if abs(yy - (0.25 - abs(x))) <= 0.1 and abs(x) <= 0.45 else 0.0
    return f
def arc(x, y):
    a = math.atan2(y, x)
    body = abs(r(x, y) - 0.45) <= 0.08 and not (0.2 < a < 1.2)
    head = rect(0.3, 0.05, 0.62, 0.2)(x, y) if False else (1.0 if (x - 0.45) ** 2 + (y - 0.05) ** 2 <= 0.03 and y >= -0.05 else 0.0)
    return 1.0 if body else head
button = ring(0.9, 0.06)
shapes = {
    'touch_stick_back': union(ring(0.92, 0.05), ring(0.5, 0.02)),
    'touch_stick_knob': disc(0.9),
    'touch_fire': union(button, ring(0.35, 0.06), rect(-0.06, -0.65, 0.06, 0.65), rect(-0.65, -0.06, 0.65, 0.06)),
    'touch_aim': union(button, ring(0.45, 0.05), disc(0.1)),
    'touch_reload': union(button, arc),
    'touch_jump': union(button, chevron(True)),
    'touch_crouch': union(button, chevron(False)),
    'touch_kit': union(button, rect(-0.1, -0.45, 0.1, 0.45), rect(-0.45, -0.1, 0.45, 0.1)),
    'touch_talk': union(button, rect(-0.15, -0.1, 0.15, 0.45), rect(-0.04, -0.45, 0.04, -0.1), rect(-0.3, -0.5, 0.3, -0.42)),
    'autofire_bar': rect(-1, -0.35, 1, 0.35),
    'touch_pause': union(button, rect(-0.3, -0.4, -0.1, 0.4), rect(0.1, -0.4, 0.3, 0.4)),
    # The action button: an "E" in the ring.
    'touch_action': union(button, rect(-0.3, -0.45, -0.14, 0.45), rect(-0.3, 0.31, 0.3, 0.45),
                          rect(-0.3, -0.07, 0.2, 0.07), rect(-0.3, -0.45, 0.3, -0.31)),
    # A flag's screen marker: a pole and a pennant.
    'flag_marker': union(rect(-0.55, -0.9, -0.43, 0.9),
                         lambda x, y: 1.0 if -0.43 <= x <= 0.6 and abs(y - 0.5) <= 0.4 * (0.6 - x) / 1.03 else 0.0),
}
out = sys.argv[1]
for name, f in shapes.items():
    png(f'{out}/{name}.png', draw(f))
print(len(shapes), 'sprites')
