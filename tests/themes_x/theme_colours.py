"""The colour arithmetic of the themes, written out again for the gallery's
checker: the expected colours of the OfficeXP, Office2003, Whidbey and
Aluminum themes are computed here from the themes' formulas and the system
colours, independently of the program.

Colours are (r, g, b) tuples. The distance and contrast steps work in 32-bit
floats: every operation is rounded to float32 as it is done (a double result
rounded once is the correctly rounded float32 result for +, -, *, / and sqrt).
"""
import math
import struct

BLACK = (0, 0, 0)
WHITE = (255, 255, 255)

# The classic system colours the gallery fixes (index: (r, g, b)).
CLASSIC = {
    "Window": (255, 255, 255), "WindowText": (0, 0, 0), "WindowFrame": (0, 0, 0),
    "BtnFace": (212, 208, 200), "BtnShadow": (128, 128, 128), "BtnHighlight": (255, 255, 255),
    "BtnText": (0, 0, 0), "GrayText": (128, 128, 128), "Highlight": (10, 36, 106),
    "HighlightText": (255, 255, 255), "Menu": (212, 208, 200), "MenuText": (0, 0, 0),
}


def f32(x):
    return struct.unpack("f", struct.pack("f", x))[0]


def blend(c1, c2, w):
    """ppBlendColors: below 100 a percentage of c1, from 100 on per mille."""
    base = 100 if w < 100 else 1000
    return tuple(((a * w + b * (base - w) + base // 2) // base) & 0xFF for a, b in zip(c1, c2))


def shift(c, d):
    return tuple(min(255, max(0, v + d)) for v in c)


def luminance(c):
    return (76 * c[0] + 150 * c[1] + 30 * c[2]) >> 8


def is_dark(c, t):
    return 76 * c[0] + 150 * c[1] + 30 * c[2] < t * 256


WEIGHTS = (f32(0.764706), f32(1.52941), f32(0.254902))
BOX = (195.0, 390.0, 65.0)


def distance(a, b):
    s = 0.0
    for i in range(3):
        d = f32(WEIGHTS[i] * (a[i] - b[i]))
        s = f32(s + f32(d * d))
    return f32(math.sqrt(s))


def adjust_threshold(lum, t):
    if lum >= 220:
        return t
    return f32(t * f32(2 - f32(lum / 220)))


def has_contrast(c, ref, adjust, t):
    if adjust:
        t = adjust_threshold(distance(ref, BLACK), t)
    return distance(ref, c) > t


def force_contrast(c, ref, t):
    dc, dr = distance(c, BLACK), distance(ref, BLACK)
    t = adjust_threshold(dr, t)
    invert = (dr < f32(442 - t)) if dc > dr else (dr < t)
    cv = [f32(WEIGHTS[i] * c[i]) for i in range(3)]
    rv = [f32(WEIGHTS[i] * ref[i]) for i in range(3)]
    if invert:
        cv = [f32(BOX[i] - cv[i]) for i in range(3)]
        rv = [f32(BOX[i] - rv[i]) for i in range(3)]
    length = 0.0
    for v in cv:
        length = f32(length + f32(v * v))
    length = max(f32(math.sqrt(length)), f32(0.01))
    p = 0.0
    for i in range(3):
        p = f32(p + f32(cv[i] * rv[i]))
    p = f32(p / length)
    k = f32(p / length)
    perp = 0.0
    for i in range(3):
        d = f32(f32(k * cv[i]) - rv[i])
        perp = f32(perp + f32(d * d))
    q = f32(math.sqrt(max(0.0, f32(f32(t * t) - perp))))
    out = []
    for i in range(3):
        v = f32(f32(f32(p - q) * cv[i]) / length)
        if invert:
            v = f32(BOX[i] - v)
        v = min(BOX[i], max(0.0, v))
        out.append(min(255, max(0, int(f32(f32(v / WEIGHTS[i]) + 0.5)))))
    return tuple(out)


def ensure_contrast(c, ref, t):
    if has_contrast(c, ref, True, t):
        return c
    return force_contrast(c, ref, t)


def rgb_to_hsl(c):
    r, g, b = (v / 255 for v in c)
    mx, mn = max(r, g, b), min(r, g, b)
    lum = (mx + mn) / 2
    if mx == mn:
        return 0.0, 0.0, lum
    d = mx - mn
    s = d / (mx + mn) if lum < 0.5 else d / (2 - mx - mn)
    if mx == r:
        h = (g - b) / d
    elif mx == g:
        h = (b - r) / d + 2
    else:
        h = (r - g) / d + 4
    h /= 6
    if h < 0:
        h += 1
    return h, s, lum


def hsl_to_rgb(h, s, lum):
    if s == 0:
        v = round(lum * 255)
        return (v, v, v)
    m2 = lum * (1 + s) if lum <= 0.5 else lum + s - lum * s
    m1 = 2 * lum - m2

    def channel(x):
        x = x - math.floor(x)
        if 6 * x < 1:
            return m1 + (m2 - m1) * 6 * x
        if 2 * x < 1:
            return m2
        if 3 * x < 2:
            return m1 + (m2 - m1) * (2 / 3 - x) * 6
        return m1

    return tuple(round(255 * channel(x)) for x in (h + 1 / 3, h, h - 1 / 3))


# ---- the themes' colour caches (only the entries the checker probes) ----

def office_xp(sc):
    w, f, hl = sc["Window"], sc["BtnFace"], sc["Highlight"]
    toolbar = blend(w, f, 165)
    popup = blend(f, w, 143)
    hot = ensure_contrast(blend(hl, w, 30), toolbar, 50)
    c6 = ensure_contrast(blend(hl, w, 50), toolbar, 30)
    return {
        "toolbar": toolbar, "popup": popup,
        "popup frame": ensure_contrast(blend(sc["BtnText"], sc["BtnShadow"], 20), popup, 100),
        "hot fill": hot, "hot frame": ensure_contrast(hl, toolbar, 100),
        "pressed fill": blend(hl, w, 50), "pressed frame": hl,
        "checked fill": ensure_contrast(blend(hl, blend(f, w, 50), 10), toolbar, 5), "checked frame": hl,
        "checked hot fill": c6,
        "image column": toolbar,
        "menu hot fill": hot, "menu hot frame": ensure_contrast(hl, toolbar, 100),
    }


def office_2003(sc):
    """Scheme 3 (no visual style): formulas over the system colours."""
    w, f, hl = sc["Window"], sc["BtnFace"], sc["Highlight"]
    q = blend(hl, w, 30)
    return {
        "toolbar light": blend(f, w, 23), "toolbar dark": blend(f, w, 96),
        "popup": blend(f, w, 15), "popup frame": blend(sc["BtnText"], sc["BtnShadow"], 20),
        "hot fill": q, "hot frame": hl,
        "pressed fill": blend(hl, w, 50), "pressed frame": hl,
        "checked fill": blend(hl, blend(f, w, 50), 10), "checked frame": hl,
        "menu hot fill": q, "menu hot frame": hl,
        "knee": 15,
    }


def whidbey_ends(sc):
    dark, light = sc["BtnFace"], sc["Window"]
    lf, lw = luminance(dark), luminance(light)
    if lw < lf:
        dark, light = light, dark
    if lw - lf < 30:
        if is_dark(dark, 100):
            light = shift(light, lf - lw)
        else:
            dark = shift(dark, lf - lw)
    return dark, light


def whidbey(sc):
    w, f, hl = sc["Window"], sc["BtnFace"], sc["Highlight"]
    dark, light = whidbey_ends(sc)
    g = blend(dark, light, 50)
    popup = blend(f, w, 143)
    hot = blend(hl, w, 20)
    return {
        "dark": dark, "light": light, "toolbar": g, "popup": popup,
        "popup frame": ensure_contrast(blend(sc["BtnText"], sc["BtnShadow"], 20), popup, 100),
        "hot fill": hot, "hot frame": ensure_contrast(hl, g, 100),
        "pressed fill": blend(hl, w, 50), "pressed frame": ensure_contrast(hl, g, 80),
        "checked fill": ensure_contrast(blend(hl, blend(f, w, 50), 10), g, 5), "checked frame": hl,
        "menu hot fill": hot, "menu hot frame": ensure_contrast(hl, g, 100),
    }


def aluminum(sc):
    w, hl = sc["Window"], sc["Highlight"]
    face = (0xDF, 0xDF, 0xDF)
    h, s, lum = rgb_to_hsl(hl)
    hh = hsl_to_rgb(h, s, 0.4) if lum < 0.4 else hl
    hot = blend(hh, w, 30)
    popup = blend((0xC7, 0xC7, 0xC7), w, 100)
    return {
        "face": face, "popup": popup,
        "popup frame": ensure_contrast(blend(BLACK, (0x9F, 0x9F, 0x9F), 20), popup, 100),
        "hot fill": hot, "hot frame": ensure_contrast(hl, face, 100),
        "pressed fill": blend(hh, w, 50), "pressed frame": hl,
        "checked fill": ensure_contrast(blend(hh, blend((0xC7, 0xC7, 0xC7), w, 50), 10), face, 5),
        "checked frame": hl,
        "menu hot fill": hot, "menu hot frame": ensure_contrast(hl, face, 100),
    }


THEMES = {"OfficeXP": office_xp, "Office2003": office_2003, "Whidbey": whidbey, "Aluminum": aluminum}


def div(a, b):
    """Integer division truncating towards zero (not Python's floor)."""
    q = abs(a) // abs(b)
    return q if (a >= 0) == (b >= 0) else -q


def knee_gradient(c1, c2, extent, knee):
    """ppOffice2003Gradient: the colour of every line along the extent."""
    if c1 == c2:
        return [c1] * extent
    if extent < 1:
        return []

    half = extent // 2
    lines = [[0, 0, 0] for _ in range(extent)]
    for ch in range(3):
        a, b = c1[ch], c2[ch]
        m = a + div((b - a) * knee, 40)
        if half > 0:
            e = a + div((m - a) * extent, half)
            for k in range(half):
                lines[k][ch] = (a + div(k * (e - a), extent - 1)) % 256
        lines[half][ch] = m % 256
        s = 2 * m - b
        for k in range(half + 1, extent):
            lines[k][ch] = (s + div(k * (b - s), extent - 1)) % 256
    return [tuple(x) for x in lines]


def stepped_gradient(c1, c2, extent):
    """The Whidbey stepped form: line k (1..N) is start + (end - start) * k div N."""
    return [tuple(a + div((b - a) * k, extent) for a, b in zip(c1, c2)) for k in range(1, extent + 1)]

