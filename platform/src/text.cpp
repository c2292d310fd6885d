// Text: decoding the program's byte strings, typefaces for logical-font
// records, TextOut, DrawText and character widths.
//
// Sections:
//   1. Decoding code page 932 and Windows-1252
//   2. Typefaces: face-name table, sizes, the face cache, the system font
//   3. Drawing text
//   4. Character widths
#include <fontconfig/fontconfig.h>
#include <sys/mman.h>

#include <QApplication>
#include <QPainter>
#include <QRawFont>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <list>

#include "layer.h"
#include "platform/sjis.h"

// ---------------------------------------------------------------------------
// 1. Decoding code page 932 and Windows-1252
// ---------------------------------------------------------------------------

namespace {

constexpr char16_t BACKSLASH = 0x005C;
constexpr char16_t YEN_SIGN = 0x00A5;

// Windows-1252 at 0x80..0x9F; the five unassigned bytes decode as the
// replacement character.
constexpr char16_t cp1252_high[32] = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178,
};

// The character a code page 932 byte or byte pair at bytes[i] stands for;
// the kana fonts draw the byte 0x5C as the yen sign, as the program's own
// fonts did.
zv_sjis::SjisChar cp932_char(const char* bytes, std::size_t n, std::size_t i) {
  zv_sjis::SjisChar c = zv_sjis::decode_sjis(bytes, n, i);
  if (c.code == BACKSLASH) c.code = YEN_SIGN;
  return c;
}

char16_t cp1252_char(unsigned char c) {
  return c >= 0x80 && c < 0xA0 ? cp1252_high[c - 0x80] : static_cast<char16_t>(c);
}

}  // namespace

// The platform's one decoder (platform/sjis.h).
QString decode_cp932(const char* bytes, int n) {
  QString out;
  out.reserve(n);
  const auto length = static_cast<std::size_t>(n);
  for (std::size_t i = 0; i < length;) {
    zv_sjis::SjisChar c = cp932_char(bytes, length, i);
    out.append(QChar(c.code));
    i += c.length;
  }
  return out;
}

QString decode_cp1252(const char* bytes, int n) {
  QString out;
  out.reserve(n);
  for (int i = 0; i < n; ++i) out.append(QChar(cp1252_char(static_cast<unsigned char>(bytes[i]))));
  return out;
}

QString decode_sjis_text(const char* text) {
  if (text == nullptr) return QString();
  return decode_cp932(text, static_cast<int>(std::strlen(text)));
}

// ---------------------------------------------------------------------------
// 2. Typefaces: face-name table, sizes, the face cache, the system font
// ---------------------------------------------------------------------------

namespace {

// The face of the windows' own texts, the program's addition: the dialogs,
// the toolkit's widgets and the status line.
constexpr const char* UI_FACE = SJ("ＭＳ Ｐゴシック");

// Which installed typeface answers a face name. The first installed family
// of a row is used; the Japanese family after it supplies kana and kanji
// that a Latin face lacks.
struct FaceRule {
  const char* face;  // Shift-JIS, matched regardless of ASCII case
  const char* families[3];
  const char* japanese;
  bool bold;
  QFont::StyleHint hint;
};

constexpr FaceRule face_rules[] = {
    {SJ("ＭＳ 明朝"), {"IPAMincho", "IPA明朝", "IPAPMincho"}, "IPAMincho", false, QFont::Serif},
    {SJ("ＭＳ ゴシック"), {"IPAGothic", "IPAゴシック", "IPAPGothic"}, "IPAGothic", false, QFont::SansSerif},
    // The face of the dialogs, the message boxes, the menus and the status
    // line: a proportional Japanese family whose Latin letters are
    // proportional too, the same in every locale.
    {UI_FACE, {"IPAPGothic", "IPAPゴシック", "IPAGothic"}, "IPAPGothic", false, QFont::SansSerif},
    {"Arial Bold", {"Liberation Sans", "Arimo", "DejaVu Sans"}, "IPAGothic", true, QFont::SansSerif},
    {"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"}, "IPAGothic", false, QFont::SansSerif},
    {"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}, "IPAGothic", false, QFont::Monospace},
};
// Any other name, and the system font: a plain sans whose half-width
// characters are half as wide as its cell, like the system font it stands
// in for.
constexpr FaceRule default_rule = {
    "", {"IPAGothic", "IPAPGothic", "DejaVu Sans"}, "IPAGothic", false, QFont::SansSerif};

int rule_index_of(const char* name) {
  for (size_t i = 0; i < std::size(face_rules); ++i) {
    if (same_name(name, face_rules[i].face)) return static_cast<int>(i);
  }
  return -1;
}

int rule_index(const LOGFONT& logfont) {
  char name[LF_FACESIZE + 1];
  std::memcpy(name, logfont.lfFaceName, LF_FACESIZE);
  name[LF_FACESIZE] = 0;
  return rule_index_of(name);
}

const FaceRule& rule_at(int index) {
  return index < 0 ? default_rule : face_rules[index];
}

// Whether a font of that family is installed, asked of fontconfig, which
// knows every name a family has. The toolkit's own family list names each
// family in the language of the locale ("IPAゴシック" under ja_JP.UTF-8),
// so asking it for "IPAGothic" found nothing there and the system font fell
// back to a face without Japanese. The toolkit finds a family by any of its
// names, so the name asked for is the one handed on.
bool installed(const char* family) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
  FcObjectSet* fields = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* fonts = FcFontList(nullptr, pattern, fields);
  bool found = fonts != nullptr && fonts->nfont > 0;
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(fields);
  FcPatternDestroy(pattern);
  return found;
}

// What a row resolves to, with its metrics at 100 pixels, measured once.
struct ResolvedRule {
  bool ready = false;
  QStringList families;
  double cell_per_pixel = 1;  // (ascent + descent) / pixel size
  double average_per_pixel = 0.5;
  // The first family's face, for trying sizes: a copy at another size is
  // the same face scaled, with no font match, where a font of each size
  // tried would ask fontconfig afresh.
  QRawFont probe;
};

QFont base_font(const QStringList& families, bool bold, bool italic, QFont::StyleHint hint) {
  QFont font;
  font.setFamilies(families);
  font.setStyleHint(hint);
  font.setBold(bold);
  font.setItalic(italic);
  font.setKerning(false);
  // Text is drawn in whole pixels of its colour, as the program's fonts
  // were: drawings and tests find exactly the colour they set.
  font.setStyleStrategy(QFont::NoAntialias);
  font.setHintingPreference(QFont::PreferFullHinting);
  return font;
}

const ResolvedRule& resolve(int index, bool bold) {
  static ResolvedRule resolved[std::size(face_rules) + 1][2];
  ResolvedRule& r = resolved[index + 1][bold ? 1 : 0];
  if (r.ready) return r;
  const FaceRule& rule = rule_at(index);
  for (const char* family : rule.families) {
    if (family != nullptr && installed(family)) {
      r.families.append(QString::fromUtf8(family));
      break;
    }
  }
  if (installed(rule.japanese) && !r.families.contains(QString::fromUtf8(rule.japanese))) {
    r.families.append(QString::fromUtf8(rule.japanese));
  }
  QFont font = base_font(r.families, bold, false, rule.hint);
  font.setPixelSize(100);
  QFontMetricsF metrics(font);
  if (metrics.ascent() + metrics.descent() > 0)
    r.cell_per_pixel = (metrics.ascent() + metrics.descent()) / 100.0;
  if (metrics.averageCharWidth() > 0) r.average_per_pixel = metrics.averageCharWidth() / 100.0;
  r.probe = QRawFont::fromFont(font);
  r.ready = true;
  return r;
}

// Ascent + descent at that pixel size, as the font's metrics round them. A
// font's ascent is its first family's.
int cell_of(QFont font, const ResolvedRule& r, int pixels) {
  if (r.probe.isValid()) {
    QRawFont sized = r.probe;
    sized.setPixelSize(pixels);
    return qRound(sized.ascent()) + qRound(sized.descent());
  }
  font.setPixelSize(pixels);
  QFontMetrics metrics(font);
  return metrics.ascent() + metrics.descent();
}

// The largest pixel size whose ascent + descent fits the cell height.
int pixel_size_for_cell(const QFont& font, const ResolvedRule& r, int cell) {
  int pixels = std::max(1, static_cast<int>(cell / r.cell_per_pixel));
  for (int i = 0; i < 4 && pixels > 1; ++i) {
    if (cell_of(font, r, pixels) <= cell) break;
    --pixels;
  }
  for (int i = 0; i < 4; ++i) {
    if (cell_of(font, r, pixels + 1) > cell) break;
    ++pixels;
  }
  return pixels;
}

struct FaceKey {
  int rule, height, width;
  bool bold, italic;
  bool operator==(const FaceKey&) const = default;
};

// Recently used faces. Every size of a window drag makes new ones; the
// cache stays small and a face lives on as long as a font object uses it.
std::list<std::pair<FaceKey, std::shared_ptr<FontFace>>>& face_cache() {
  static auto* cache = new std::list<std::pair<FaceKey, std::shared_ptr<FontFace>>>();
  return *cache;
}
constexpr size_t FACE_CACHE_SIZE = 48;

std::shared_ptr<FontFace> make_face(const FaceKey& key) {
  auto face = std::make_shared<FontFace>();
  face->ascii_advance.fill(-1);
  if (key.height == 0) {
    face->empty = true;
    return face;
  }
  const FaceRule& rule = rule_at(key.rule);
  const ResolvedRule& r = resolve(key.rule, key.bold);
  QFont font = base_font(r.families, key.bold, key.italic, rule.hint);
  int pixels;
  if (key.height > 0) {
    pixels = pixel_size_for_cell(font, r, key.height);
  } else {
    pixels = -key.height;  // a negative height asks for the character height
  }
  font.setPixelSize(pixels);
  if (key.width > 0) {
    double natural = r.average_per_pixel * pixels;
    int stretch = static_cast<int>(std::lround(100.0 * key.width / std::max(natural, 0.01)));
    font.setStretch(std::clamp(stretch, 1, 4000));
  }
  face->font = font;
  face->smooth_font = font;
  face->smooth_font.setStyleStrategy(
      QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
  face->smooth_font.setHintingPreference(QFont::PreferVerticalHinting);
  face->metrics = std::make_unique<QFontMetrics>(font);
  face->ascent = face->metrics->ascent();
  face->cell_height = key.height > 0 ? key.height : face->metrics->ascent() + face->metrics->descent();
  return face;
}

}  // namespace

int FontFace::advance(char16_t c) const {
  if (empty) return 0;
  if (c < 128) {
    auto& cached = const_cast<short&>(ascii_advance[c]);
    if (cached < 0) cached = static_cast<short>(metrics->horizontalAdvance(QChar(c)));
    return cached;
  }
  // Kana legends are drawn on every lit key: measuring asks the toolkit to
  // lay the character out each time.
  auto [known, fresh] = wide_advance.try_emplace(c, 0);
  if (fresh) known->second = metrics->horizontalAdvance(QChar(c));
  return known->second;
}

// The Japanese course measures every character of its lines on each key:
// the toolkit looks a character's bounding box up each time it is asked.
FontFace::Bearings FontFace::bearings(char16_t c) const {
  auto [known, fresh] = bearings_of.try_emplace(c);
  if (fresh) known->second = {metrics->leftBearing(QChar(c)), metrics->rightBearing(QChar(c))};
  return known->second;
}

std::shared_ptr<FontFace> face_for(const LOGFONT& logfont) {
  FaceKey key{rule_index(logfont), logfont.lfHeight, std::max(logfont.lfWidth, 0),
              logfont.lfWeight >= 600 || rule_at(rule_index(logfont)).bold, logfont.lfItalic != 0};
  auto& cache = face_cache();
  for (auto it = cache.begin(); it != cache.end(); ++it) {
    if (it->first == key) {
      cache.splice(cache.begin(), cache, it);
      return it->second;
    }
  }
  cache.emplace_front(key, make_face(key));
  if (cache.size() > FACE_CACHE_SIZE) cache.pop_back();
  return cache.front().second;
}

HFONT CreateFontIndirect(const LOGFONT* logfont) {
  if (logfont == nullptr) return nullptr;
  auto* font = new FontObject();
  font->logfont = *logfont;
  font->logfont.lfFaceName[LF_FACESIZE - 1] = 0;
  font->shift_jis = logfont->lfCharSet == SHIFTJIS_CHARSET;
  register_object(font);
  return font;
}

bool FontObject::smoothed() const {
  if (logfont.lfQuality == NONANTIALIASED_QUALITY) return false;
  return logfont.lfQuality == ANTIALIASED_QUALITY || layer().font_smoothing;
}

BOOL SystemParametersInfo(UINT action, UINT param, void* pv, UINT) {
  if (action == SPI_SETFONTSMOOTHING) {
    layer().font_smoothing = param != 0;
    return TRUE;
  }
  if (action == SPI_GETFONTSMOOTHING && pv != nullptr) {
    *static_cast<BOOL*>(pv) = layer().font_smoothing ? TRUE : FALSE;
    return TRUE;
  }
  return FALSE;
}

// The typeface is found and measured when the font is first drawn with or
// measured: a window size makes a set of fonts of which a screen draws a
// few, and each typeface costs a font match.
FontFace& face_of(FontObject* font) {
  if (font->face == nullptr) font->face = face_for(font->logfont);
  return *font->face;
}

namespace {

// The system font: a 16-pixel cell with 8-pixel half-width characters.
constexpr int SYSTEM_CELL = 16;
constexpr int SYSTEM_WIDTH = 8;

}  // namespace

FontObject* system_font() {
  static FontObject* font = [] {
    auto* f = new FontObject();
    f->stock = true;
    f->logfont.lfHeight = SYSTEM_CELL;
    f->logfont.lfWidth = SYSTEM_WIDTH;
    f->logfont.lfWeight = 400;
    f->logfont.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(f->logfont.lfFaceName, "System");
    f->shift_jis = true;
    register_object(f);
    return f;
  }();
  return font;
}

// The dialogs' font: the UI face in the system font's cell, as the dialogs
// were laid out for.
FontObject* dialog_font() {
  static FontObject* font = [] {
    auto* f = new FontObject();
    f->stock = true;
    f->logfont.lfHeight = SYSTEM_CELL;
    f->logfont.lfWeight = 400;
    f->logfont.lfCharSet = SHIFTJIS_CHARSET;
    std::strcpy(f->logfont.lfFaceName, UI_FACE);
    f->shift_jis = true;
    register_object(f);
    return f;
  }();
  return font;
}

const QFont& qfont_of(FontObject* font) {
  const FontFace& face = face_of(font);
  return font->smoothed() ? face.smooth_font : face.font;
}

const QFont& dialog_qfont() {
  return qfont_of(dialog_font());
}

// As the window system measures its dialog font: the width unit from the
// mean advance of the 52 Latin letters, rounded, the height unit the cell.
DialogBaseUnits base_units_of(const QFont& font) {
  QFontMetrics metrics(font);
  int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  return DialogBaseUnits{(letters / 26 + 1) / 2, metrics.ascent() + metrics.descent()};
}

// The toolkit's own widgets (the menu bar and its pop-ups, message boxes,
// the file dialog, the help and the statistics windows) in the UI face at
// the toolkit's own size: the locale chose another family under ja_JP than
// under C, and a face whose Latin letters are fixed-width there.
void use_ui_face_for_toolkit() {
  QFont font = QApplication::font();
  font.setFamilies(resolve(rule_index_of(UI_FACE), false).families);
  font.setStyleHint(QFont::SansSerif);
  QApplication::setFont(font);
}

// ---------------------------------------------------------------------------
// 3. Drawing text
// ---------------------------------------------------------------------------

namespace {

FontObject* font_of(Surface* surface) {
  return surface->font != nullptr && is_live(surface->font) ? surface->font : system_font();
}

QString decode_for(const FontObject* font, const char* bytes, int n) {
  return font->shift_jis ? decode_cp932(bytes, n) : decode_cp1252(bytes, n);
}

int width_of(const FontFace& face, const QString& text) {
  int width = 0;
  for (QChar c : text) width += face.advance(c.unicode());
  return width;
}

// The ink of a character is drawn by the toolkit once, at its place on the
// screen, into a scratch image with the face's own settings, and kept as
// runs: big glyphs, which the toolkit fills from their outlines on every
// draw, then cost that only once. The toolkit works the outline's
// coordinates in floating point, so whether an edge pixel is inked depends
// a little on where the glyph stands: on the power of two each coordinate
// lies between. Ink is reused where every coordinate of the outline lies in
// the same span between powers of two (and at the same distance from one
// that the outline straddles), which gives the pixels of drawing it there.

constexpr int OUTLINE_SLACK = 2;  // how far the outline may lie outside its ink

// The span [2^k, 2^(k+1)) a positive coordinate lies in.
int binade(int v) {
  int k = 0;
  while (v > 1) {
    v >>= 1;
    ++k;
  }
  return k;
}

// One axis of a place: the span of the ink's low edge, and where the next
// power of two falls when the ink straddles it. Coordinates at or below 0
// make every place its own.
std::pair<int, int> axis_place(int pen, int low, int high) {
  int from = pen + low - OUTLINE_SLACK, to = pen + high + OUTLINE_SLACK;
  if (from <= 0) return {-1, pen};
  int a = binade(from), b = binade(to);
  if (a == b) return {a, 0};
  return {a, (1 << b) - pen};
}

InkPlace place_of(const QRect& extent, int x, int baseline) {
  auto [x0, x1] = axis_place(x, extent.left(), extent.right());
  auto [y0, y1] = axis_place(baseline, extent.top(), extent.bottom());
  return InkPlace{x0, x1, y0, y1};
}

// A scratch image as large as the screen up to the glyph, of which only the
// part around the glyph is ever touched: anonymous pages that are never
// written cost no memory.
class Scratch {
 public:
  Scratch(int width, int height) : bytes_(static_cast<size_t>(width) * height * 4) {
    void* p =
        mmap(nullptr, bytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (p == MAP_FAILED) return;
    memory_ = p;
    image_ = QImage(static_cast<uchar*>(p), width, height, width * 4, QImage::Format_RGB32);
  }
  ~Scratch() {
    image_ = QImage();
    if (memory_ != nullptr) munmap(memory_, bytes_);
  }
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  QImage& image() { return image_; }

 private:
  size_t bytes_;
  void* memory_ = nullptr;
  QImage image_;
};

// The ink a glyph drawn with the pen at (x, baseline) left in `box` of the
// image, as runs: whole pixels (anything not white, drawn in black on
// white) or, smoothed, the coverage of a glyph drawn in white on black.
void collect_ink(const QImage& image, const QRect& box, int x, int baseline, bool smoothed, GlyphInk& ink) {
  auto coverage = [smoothed](uint32_t pixel) -> unsigned {
    if (smoothed) return (pixel >> 8) & 0xFF;
    return pixel == 0xFFFFFFFFu ? 0 : 255;
  };
  for (int y = box.top(); y <= box.bottom(); ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int from = box.left(); from <= box.right();) {
      if (coverage(row[from]) == 0) {
        ++from;
        continue;
      }
      int end = from;
      for (; end <= box.right() && coverage(row[end]) != 0; ++end) {
        if (smoothed) ink.coverage.push_back(static_cast<uint8_t>(coverage(row[end])));
      }
      GlyphInk::Run run{static_cast<short>(y - baseline), static_cast<short>(from - x),
                        static_cast<short>(end - x)};
      ink.runs.push_back(run);
      ink.bounds = ink.bounds.united(QRect(run.x0, run.y, run.x1 - run.x0, 1));
      from = end;
    }
  }
}

// Draws a glyph and tells the part of `full` its ink lies in. The margin
// around a cell is there for the rare ink far outside it; clearing and
// reading all of it costs far more than the glyph (a big glyph's margin is
// a few megabytes of fresh pages). So the glyph is drawn first over its
// bounding box as the font gives it, with room to spare, and that part
// serves when the ink keeps off its edge; else it is drawn again over the
// whole. Either way the pen stands where it stood, so the ink is the same.
constexpr int BOX_ROOM = 2 * OUTLINE_SLACK;

QRect ink_box(const QFontMetrics& metrics, const QString& text, int x, int baseline, const QRect& full) {
  QRect bounds = metrics.boundingRect(text);
  if (bounds.isEmpty()) return full;
  return bounds.translated(x, baseline).adjusted(-BOX_ROOM, -BOX_ROOM, BOX_ROOM, BOX_ROOM).intersected(full);
}

template <typename Draw, typename Inked>
QRect ink_area(const QImage& image, const QRect& full, const QRect& part, Draw draw, Inked inked) {
  if (part.isEmpty() || part == full) {
    draw(full);
    return full;
  }
  draw(part);
  auto row_inked = [&](int y, int from, int to) {
    const auto* row = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
    for (int x = from; x <= to; ++x) {
      if (inked(row[x])) return true;
    }
    return false;
  };
  bool touches =
      row_inked(part.top(), part.left(), part.right()) || row_inked(part.bottom(), part.left(), part.right());
  for (int y = part.top(); !touches && y <= part.bottom(); ++y) {
    touches = row_inked(y, part.left(), part.left()) || row_inked(y, part.right(), part.right());
  }
  if (!touches) return part;
  draw(full);
  return full;
}

// Draws the character with the pen at (x, baseline) as the toolkit would
// there and keeps what it inked of `box` (screen coordinates, inside the
// screen).
GlyphInk rasterise(const FontFace& face, char32_t code, int x, int baseline, const QRect& box) {
  GlyphInk ink;
  if (box.isEmpty()) return ink;
  Scratch scratch(box.right() + 1, box.bottom() + 1);
  QImage& image = scratch.image();
  if (image.isNull()) return ink;
  const QString text = QString::fromUcs4(&code, 1);
  QPainter painter(&image);
  painter.setFont(face.font);
  painter.setPen(QColor(Qt::black));
  const QRect area = ink_area(
      image, box, ink_box(*face.metrics, text, x, baseline, box),
      [&](const QRect& part) {
        painter.setClipRect(part);
        painter.fillRect(part, Qt::white);
        painter.drawText(QPoint(x, baseline), text);
      },
      [](uint32_t pixel) { return pixel != 0xFFFFFFFFu; });
  painter.end();
  collect_ink(image, area, x, baseline, false, ink);
  return ink;
}

// The character's ink with the pen at (x, baseline) on a canvas of that
// size. Ink drawn with part of the glyph off the canvas is only that part,
// and serves only that place on a canvas of that size.
const GlyphInk& glyph_ink(FontFace& face, char32_t code, int x, int baseline, const Canvas& canvas) {
  GlyphInks& inks = face.glyphs[code];
  // A blank has no ink anywhere.
  if (inks.measured && inks.extent.isEmpty()) return inks.places.front().second;
  const InkPlace here{-2 - canvas.width, x, -2 - canvas.height, baseline};
  const InkPlace place = inks.measured ? place_of(inks.extent, x, baseline) : here;
  for (const auto& [known, ink] : inks.places) {
    if (known == place || known == here) return ink;
  }
  // Room for ink well outside the cell (accents, swashes).
  const int margin = face.cell_height + OUTLINE_SLACK;
  const QString text = QString::fromUcs4(&code, 1);
  const QRect box(x - margin, baseline - face.ascent - margin,
                  std::max(face.metrics->horizontalAdvance(text), 0) + 2 * margin,
                  face.cell_height + 2 * margin);
  const QRect on_canvas = box.intersected(QRect(0, 0, canvas.width, canvas.height));
  GlyphInk ink = rasterise(face, code, x, baseline, on_canvas);
  if (on_canvas != box) {
    inks.places.emplace_back(here, std::move(ink));
    return inks.places.back().second;
  }
  if (!inks.measured) {
    inks.measured = true;
    inks.extent = ink.bounds;
  }
  inks.places.emplace_back(place_of(inks.extent, x, baseline), std::move(ink));
  return inks.places.back().second;
}

// Smoothed ink: drawn once, white on black, and kept with its coverage. Its
// pixels are new, so one drawing serves every place. The characters of a
// run not drawn before are drawn in one go, one after the other on one
// scratch image with one painter: a painter and a scratch image for each
// character cost more than its ink, on the first paint at a new size.
void rasterise_smooth_glyphs(FontFace& face, const QString& text) {
  std::vector<char32_t> missing;
  for (qsizetype i = 0; i < text.size(); ++i) {
    char32_t code = text[i].unicode();
    if (text[i].isHighSurrogate() && i + 1 < text.size()) {
      code = QChar::surrogateToUcs4(text[i], text[i + 1]);
      ++i;
    }
    if (code <= ' ' || face.smooth_glyphs.count(code) != 0) continue;
    if (std::find(missing.begin(), missing.end(), code) == missing.end()) missing.push_back(code);
  }
  if (missing.empty()) return;
  // Room for ink well outside the cell (accents, swashes).
  const int margin = face.cell_height + OUTLINE_SLACK;
  const int height = face.cell_height + 2 * margin;
  std::vector<int> widths;
  int widest = 0;
  for (char32_t code : missing) {
    widths.push_back(std::max(face.metrics->horizontalAdvance(QString::fromUcs4(&code, 1)), 0) + 2 * margin);
    widest = std::max(widest, widths.back());
  }
  Scratch memory(widest, height);
  QImage& scratch = memory.image();
  if (scratch.isNull()) return;
  QPainter painter(&scratch);
  painter.setFont(face.smooth_font);
  painter.setPen(QColor(Qt::white));
  const QFontMetrics metrics(face.smooth_font);
  const int origin_x = margin, baseline = margin + face.ascent;
  for (size_t i = 0; i < missing.size(); ++i) {
    const QRect box(0, 0, widths[i], height);
    const QString text = QString::fromUcs4(&missing[i], 1);
    // The painter draws straight into the image's pixels, which are read
    // before the next character is drawn. Ink an earlier character left
    // outside the part drawn lies in the way only of a check of its edge,
    // which then draws the whole.
    const QRect area = ink_area(
        scratch, box, ink_box(metrics, text, origin_x, baseline, box),
        [&](const QRect& part) {
          painter.fillRect(part, QColor(0, 0, 0));
          painter.drawText(QPoint(origin_x, baseline), text);
        },
        [](uint32_t pixel) { return ((pixel >> 8) & 0xFF) != 0; });
    collect_ink(scratch, area, origin_x, baseline, true, face.smooth_glyphs[missing[i]]);
  }
}

const GlyphInk& smooth_glyph_ink(FontFace& face, char32_t code) {
  auto found = face.smooth_glyphs.find(code);
  if (found != face.smooth_glyphs.end()) return found->second;
  rasterise_smooth_glyphs(face, QString::fromUcs4(&code, 1));
  return face.smooth_glyphs[code];
}

// The colour `a` parts of the way (of 255) from `below` to `ink`, channel by
// channel.
uint32_t mixed(uint32_t below, uint32_t ink, unsigned a) {
  uint32_t out = 0xFF000000u;
  for (int shift = 0; shift < 24; shift += 8) {
    unsigned b = (below >> shift) & 0xFF, i = (ink >> shift) & 0xFF;
    out |= ((b * (255 - a) + i * a + 127) / 255) << shift;
  }
  return out;
}

// Puts a character's ink in the colour with the pen at (x, baseline),
// clipped to the canvas and to `bounds` when given; what it wrote inside
// the clip's rectangle i is added to written[i].
void put_ink(const Canvas& canvas, const GlyphInk& ink, int x, int baseline, uint32_t argb,
             const QRect* bounds, std::vector<QRect>& written) {
  if (ink.runs.empty()) return;
  QRect box = ink.bounds.translated(x, baseline);
  size_t clip_index = 0;
  canvas.for_each_rect([&](const QRect& clip) {
    QRect area = clip.intersected(box);
    if (bounds != nullptr) area = area.intersected(*bounds);
    const size_t index = clip_index++;
    if (area.isEmpty()) return;
    size_t first_of_run = 0;  // where the run's coverage starts
    for (const GlyphInk::Run& run : ink.runs) {
      size_t coverage = first_of_run;
      first_of_run += static_cast<size_t>(run.x1 - run.x0);
      int y = baseline + run.y;
      if (y < area.top() || y > area.bottom()) continue;
      int from = std::max(x + run.x0, area.left()), to = std::min(x + run.x1, area.right() + 1);
      if (from >= to) continue;
      uint32_t* row = canvas.bits + static_cast<ptrdiff_t>(y) * canvas.stride;
      if (ink.coverage.empty()) {
        std::fill(row + from, row + to, argb);
        continue;
      }
      coverage += static_cast<size_t>(from - (x + run.x0));
      for (int px = from; px < to; ++px, ++coverage) {
        unsigned a = ink.coverage[coverage];
        row[px] = a == 255 ? argb : mixed(row[px], argb, a);
      }
    }
    if (written.size() <= index) written.resize(index + 1);
    written[index] = written[index].united(area);
  });
}

std::vector<QRect>& written_scratch() {
  static auto* rects = new std::vector<QRect>();
  return *rects;
}

// Whether a run's ink may fall in the part of the surface drawn on. A
// glyph's ink lies within a margin around its cell (see glyph_ink), so a run
// wholly outside the clip changes no pixel: a paint clipped to a few digits
// passes over the texts around them (a margin more at the right leaves
// room for a glyph whose ink box is measured a little wider than its
// advance). Runs with surrogate pairs, whose advances are measured as they
// are drawn, are always drawn.
bool may_reach_clip(const Surface* surface, const FontFace& face, const QString& text, int x, int y) {
  if (!surface->clipped) return true;
  for (QChar c : text) {
    if (c.isSurrogate()) return true;
  }
  const int margin = face.cell_height + OUTLINE_SLACK;
  const QRect ink(x - margin, y - margin, width_of(face, text) + 3 * margin, face.cell_height + 2 * margin);
  return surface->clip.boundingRect().intersects(ink);
}

// One run of text with its first cell's top-left at (x, y). Characters are
// placed one by one at their advances, as cells: no kerning, no ligatures.
// `bounds`, when not null, clips the run further.
void draw_run(Surface* surface, FontFace& face, const QString& text, int x, int y, const QRect* bounds,
              bool smooth) {
  if (face.empty || text.isEmpty()) return;
  if (!may_reach_clip(surface, face, text, x, y)) return;
  Canvas canvas = canvas_of(surface);
  if (!canvas.valid()) return;
  int width = width_of(face, text);
  QRect cells(x, y, width, face.cell_height);
  if (bounds != nullptr) cells = cells.intersected(*bounds);
  if (surface->bk_mode == OPAQUE) fill_rect(surface, canvas, cells, to_argb(surface->bk_color));

  const uint32_t argb = to_argb(surface->text_color);
  if (smooth) rasterise_smooth_glyphs(face, text);
  // What the run wrote, inside each rectangle of the clip on its own: a
  // paint clipped to a few numbers on one line puts those on the screen,
  // not the line between them.
  std::vector<QRect>& written = written_scratch();
  written.clear();
  int pen_x = x;
  int baseline = y + face.ascent;
  for (qsizetype i = 0; i < text.size(); ++i) {
    QChar c = text[i];
    char32_t code = c.unicode();
    int advance;
    if (c.isHighSurrogate() && i + 1 < text.size()) {
      code = QChar::surrogateToUcs4(c, text[i + 1]);
      advance = face.metrics->horizontalAdvance(text.mid(i, 2));
      ++i;
    } else {
      advance = face.advance(c.unicode());
    }
    if (code > ' ') {
      const GlyphInk& ink =
          smooth ? smooth_glyph_ink(face, code) : glyph_ink(face, code, pen_x, baseline, canvas);
      put_ink(canvas, ink, pen_x, baseline, argb, bounds, written);
    }
    pen_x += advance;
  }
  for (const QRect& area : written) mark_dirty(surface, area);
}

}  // namespace

BOOL TextOut(HDC surface, int x, int y, const char* text, int n) {
  if (!is_live_surface(surface)) return FALSE;
  if (text == nullptr || n <= 0) return TRUE;
  FontObject* font = font_of(surface);
  draw_run(surface, face_of(font), decode_for(font, text, n), x, y, nullptr, font->smoothed());
  return TRUE;
}

// Lines split at "\n" go down from the top, each centred (DT_CENTER) or at
// the left, clipped to the rectangle. A final "\n" starts no new line.
int DrawText(HDC surface, const char* text, int n, RECT* rect, UINT format) {
  if (!is_live_surface(surface) || rect == nullptr) return 0;
  if (text == nullptr) return 0;
  if (n < 0) n = static_cast<int>(std::strlen(text));
  FontObject* font = font_of(surface);
  FontFace& face = face_of(font);
  QRect bounds(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
  int y = rect->top;
  int start = 0;
  while (start < n) {
    int end = start;
    while (end < n && text[end] != '\n') ++end;
    int length = end - start;
    if (length > 0 && text[start + length - 1] == '\r') --length;
    QString line = decode_for(font, text + start, length);
    int x = rect->left;
    if (format & DT_CENTER) x += (rect->right - rect->left - width_of(face, line)) / 2;
    draw_run(surface, face, line, x, y, &bounds, font->smoothed());
    y += face.cell_height;
    start = end + 1;
  }
  return y - rect->top;
}

// ---------------------------------------------------------------------------
// 4. Character widths
// ---------------------------------------------------------------------------

// A + B + C is the advance. A code above 0xFF is a double-byte character
// (lead byte in the high half).
BOOL GetCharABCWidths(HDC surface, UINT first, UINT last, ABC* widths) {
  if (!is_live_surface(surface) || widths == nullptr || last < first || last > 0xFFFF) return FALSE;
  FontObject* font = font_of(surface);
  const FontFace& face = face_of(font);
  for (UINT code = first; code <= last; ++code) {
    char bytes[2];
    std::size_t n = 0;
    if (code > 0xFF) bytes[n++] = static_cast<char>(code >> 8);
    bytes[n++] = static_cast<char>(code & 0xFF);
    // The first character the bytes decode to, as decode_for gives it.
    const char16_t c =
        font->shift_jis ? cp932_char(bytes, n, 0).code : cp1252_char(static_cast<unsigned char>(bytes[0]));
    ABC& abc = widths[code - first];
    abc = ABC{0, 0, 0};
    if (face.empty) continue;
    int advance = face.advance(c);
    const auto [left, right] = face.bearings(c);
    if (advance - left - right >= 0) {
      abc = ABC{left, static_cast<UINT>(advance - left - right), right};
    } else {
      abc = ABC{0, static_cast<UINT>(std::max(advance, 0)), 0};
    }
  }
  return TRUE;
}
