#!/usr/bin/env python3
"""Generates src/pdf/core/fontmetrics.cpp, the width tables of the PDF
writer's standard fonts, from the AFM files of Debian's fonts-urw-base35.

Run once and commit the result:
    scripts/gen_font_metrics.py [AFM_DIR] > src/pdf/core/fontmetrics.cpp

Arial and TimesNewRoman are laid out by Windows-1252 code: every code with a
character takes the width of that character's glyph (looked up by glyph
name); the codes without a character, the control codes and the codes 175,
177, 181 and 247 take the writer's own values (OVERRIDES below). Symbol and
ZapfDingbats are laid out by the fonts' built-in encodings (the AFM code
numbers) in the code ranges that carry published widths; the other codes
take fixed values. CourierNew is 600 everywhere and needs no table.
"""
import os
import sys

AFM_DIR = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/type1/urw-base35"

# Standard PDF font -> the URW file with the same metrics.
FONTS = {
    "Helvetica": "NimbusSans-Regular.afm",
    "Helvetica-Bold": "NimbusSans-Bold.afm",
    "Times-Roman": "NimbusRoman-Regular.afm",
    "Times-Bold": "NimbusRoman-Bold.afm",
    "Times-Italic": "NimbusRoman-Italic.afm",
    "Times-BoldItalic": "NimbusRoman-BoldItalic.afm",
    "Symbol": "StandardSymbolsPS.afm",
    "ZapfDingbats": "D050000L.afm",
}

# Glyph names of the Windows-1252 characters, codes 32 to 255 (None: no
# character at that code).
ASCII = ("space exclam quotedbl numbersign dollar percent ampersand quotesingle "
         "parenleft parenright asterisk plus comma hyphen period slash zero one two "
         "three four five six seven eight nine colon semicolon less equal greater "
         "question at A B C D E F G H I J K L M N O P Q R S T U V W X Y Z bracketleft "
         "backslash bracketright asciicircum underscore grave a b c d e f g h i j k l "
         "m n o p q r s t u v w x y z braceleft bar braceright asciitilde").split()
HIGH = ("Euro None quotesinglbase florin quotedblbase ellipsis dagger daggerdbl "
        "circumflex perthousand Scaron guilsinglleft OE None Zcaron None None "
        "quoteleft quoteright quotedblleft quotedblright bullet endash emdash tilde "
        "trademark scaron guilsinglright oe None zcaron Ydieresis "
        "space exclamdown cent sterling currency yen brokenbar section dieresis "
        "copyright ordfeminine guillemotleft logicalnot hyphen registered macron "
        "degree plusminus twosuperior threesuperior acute mu paragraph periodcentered "
        "cedilla onesuperior ordmasculine guillemotright onequarter onehalf "
        "threequarters questiondown Agrave Aacute Acircumflex Atilde Adieresis Aring "
        "AE Ccedilla Egrave Eacute Ecircumflex Edieresis Igrave Iacute Icircumflex "
        "Idieresis Eth Ntilde Ograve Oacute Ocircumflex Otilde Odieresis multiply "
        "Oslash Ugrave Uacute Ucircumflex Udieresis Yacute Thorn germandbls agrave "
        "aacute acircumflex atilde adieresis aring ae ccedilla egrave eacute "
        "ecircumflex edieresis igrave iacute icircumflex idieresis eth ntilde ograve "
        "oacute ocircumflex otilde odieresis divide oslash ugrave uacute ucircumflex "
        "udieresis yacute thorn ydieresis").split()
assert len(ASCII) == 95 and len(HIGH) == 128
WINANSI = {}
for i, name in enumerate(ASCII):
    WINANSI[32 + i] = name
for i, name in enumerate(HIGH):
    if name != "None":
        WINANSI[128 + i] = name

# The writer's own values for Arial and TimesNewRoman.
NO_CHAR = [127, 129, 141, 143, 144, 157]
OVERRIDES = {
    # table: (control codes 0-31, codes without a character, 175, 177, 181, 247)
    "ArialRegular": (272, 750, 552, 549, 576, 549),
    "ArialBold": (311, 750, 552, 549, 576, 549),
    "ArialItalic": (259, 750, 552, 549, 576, 549),
    "ArialBoldItalic": (311, 750, 552, 549, 576, 549),
    "TimesRegular": (333, 778, 500, 549, 576, 549),
    "TimesBold": (333, 778, 500, 549, 576, 549),
    "TimesItalic": (333, 778, 500, 549, 576, 549),
    "TimesBoldItalic": (333, 778, 500, 549, 576, 549),
}
WINANSI_TABLES = [
    ("ArialRegular", "Helvetica"),
    ("ArialBold", "Helvetica-Bold"),
    ("ArialItalic", "Helvetica"),
    ("ArialBoldItalic", "Helvetica-Bold"),
    ("TimesRegular", "Times-Roman"),
    ("TimesBold", "Times-Bold"),
    ("TimesItalic", "Times-Italic"),
    ("TimesBoldItalic", "Times-BoldItalic"),
]

# Glyphs an AFM may carry under another name.
ALIASES = {"space": ["uni00A0", "nbspace"], "hyphen": ["uni00AD", "sfthyphen"]}


def read_afm(path):
    by_name, by_code = {}, {}
    with open(path, encoding="latin-1") as f:
        for line in f:
            if not line.startswith("C "):
                continue
            fields = {}
            for part in line.split(";"):
                words = part.split()
                if len(words) >= 2:
                    fields[words[0]] = words[1]
            code = int(fields["C"])
            width = int(round(float(fields.get("WX", "0"))))
            name = fields.get("N")
            if name:
                by_name.setdefault(name, width)
            if code >= 0:
                by_code[code] = width
    return by_name, by_code


def winansi_table(afm, over):
    by_name, _ = afm
    ctrl, nochar, w175, w177, w181, w247 = over
    widths = [0] * 256
    for code in range(256):
        if code < 32:
            widths[code] = ctrl
        elif code in (175, 177, 181, 247):
            widths[code] = {175: w175, 177: w177, 181: w181, 247: w247}[code]
        elif code in WINANSI:
            name = WINANSI[code]
            width = by_name.get(name)
            if width is None:
                for alias in ALIASES.get(name, []):
                    width = by_name.get(alias)
                    if width is not None:
                        break
            if width is None:
                sys.exit("glyph %s missing" % name)
            widths[code] = width
        else:
            widths[code] = nochar
    return widths


def builtin_table(afm, published, fill):
    _, by_code = afm
    widths = [0] * 256
    for code in range(256):
        if code in published:
            if code not in by_code:
                sys.exit("code %d missing" % code)
            widths[code] = by_code[code]
        else:
            widths[code] = fill(code)
    return widths


def main():
    afms = {k: read_afm(os.path.join(AFM_DIR, v)) for k, v in FONTS.items()}
    tables = []
    for name, font in WINANSI_TABLES:
        tables.append((name, winansi_table(afms[font], OVERRIDES[name])))

    sym_pub = set(range(32, 127)) | set(range(161, 240)) | set(range(241, 255))
    tables.append(("Symbol", builtin_table(
        afms["Symbol"], sym_pub, lambda c: 332 if c <= 29 else 600)))
    zapf_pub = (set(range(32, 127)) | set(range(128, 142)) | set(range(161, 240))
                | set(range(241, 255)))
    tables.append(("ZapfDingbats", builtin_table(
        afms["ZapfDingbats"], zapf_pub, lambda c: 600 if c <= 31 else 0)))

    out = []
    out.append("// Width tables of the standard fonts, thousandths of the font size,")
    out.append("// one entry per character code 0 to 255.")
    out.append("// Generated by scripts/gen_font_metrics.py from the fonts-urw-base35 AFM")
    out.append("// files; do not edit by hand.")
    out.append('#include "pdf/core/fontmetrics.h"')
    out.append("")
    out.append("namespace vel::pdf::fontmetrics {")
    for name, widths in tables:
        out.append("")
        out.append("const std::array<int16_t, 256> %s = {{" % name)
        for row in range(0, 256, 16):
            out.append("    " + ", ".join("%4d" % w for w in widths[row:row + 16]) + ",")
        out.append("}};")
    out.append("")
    out.append("} // namespace vel::pdf::fontmetrics")
    print("\n".join(out))


if __name__ == "__main__":
    main()
