#include "status_line.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// As the toolkit's label places a line of plain text.
constexpr int TEXT_FLAGS = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;

bool starts_pair(const QString& text, qsizetype i) {
  return text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
}

}  // namespace

StatusLine::StatusLine() : edges_(1, 0.0) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The line paints its own background, the window's, so that a new count
  // paints neither the bar nor the window behind it.
  setAttribute(Qt::WA_OpaquePaintEvent);
  measure_font();
}

void StatusLine::measure_font() {
  const QFontMetrics metrics = fontMetrics();
  reach_ = std::max({-metrics.minLeftBearing(), -metrics.minRightBearing(), 0}) + 1;
  face_ = QRawFont::fromFont(font());
}

// ---------------------------------------------------------------------------
// Where the characters stand
// ---------------------------------------------------------------------------

// The text laid out by the toolkit, for a font with kerning.
std::vector<qreal> StatusLine::laid_out_edges(const QString& text) const {
  std::vector<qreal> edges(static_cast<size_t>(text.size()) + 1, 0.0);
  QTextLayout layout(text, font());
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  QTextLine line = layout.createLine();
  layout.endLayout();
  if (!line.isValid()) return edges;
  for (qsizetype i = 0; i <= text.size(); ++i) edges[i] = line.cursorToX(static_cast<int>(i));
  return edges;
}

// A font without kerning puts each character at the sum of the advances
// before it: what the old and the new text begin with stays where it was,
// what they end with moves by the change in the width of the middle, and
// only the middle's characters are measured.
std::vector<qreal> StatusLine::edges_after(const QString& after, span same) const {
  if (font().kerning()) return laid_out_edges(after);
  std::vector<qreal> edges(static_cast<size_t>(after.size()) + 1, 0.0);
  std::copy(edges_.begin(), edges_.begin() + same.head + 1, edges.begin());
  const QFontMetricsF metrics(font());
  const qsizetype middle_end = after.size() - same.tail;
  qreal x = edges_[same.head];
  for (qsizetype i = same.head; i < middle_end; ++i) {
    edges[i] = x;
    if (starts_pair(after, i)) {
      edges[i + 1] = x;  // inside the pair: where it starts
      x += metrics.horizontalAdvance(after.mid(i, 2));
      ++i;
    } else {
      x += metrics.horizontalAdvance(after[i]);
    }
  }
  const qsizetype old_end = text_.size() - same.tail;
  const qreal moved = x - edges_[old_end];
  for (qsizetype k = 0; k <= same.tail; ++k) edges[middle_end + k] = edges_[old_end + k] + moved;
  return edges;
}

// Whether the font's own face has every character from `from` to `to`: a
// line that needs no face standing in for it is as high as that face, in
// any of its runs.
bool StatusLine::in_own_face(const QString& text, qsizetype from, qsizetype to) const {
  if (!face_.isValid()) return false;
  for (qsizetype i = from; i < to; ++i) {
    if (starts_pair(text, i)) {
      if (!face_.supportsCharacter(QChar::surrogateToUcs4(text[i], text[i + 1]))) return false;
      ++i;
    } else if (!face_.supportsCharacter(text[i])) {
      return false;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// A new text
// ---------------------------------------------------------------------------

namespace {

// The length of the part two texts begin with and of the part they end
// with, never splitting a surrogate pair, and together no longer than the
// shorter text.
qsizetype same_head(const QString& a, const QString& b) {
  const qsizetype shorter = std::min(a.size(), b.size());
  qsizetype head = 0;
  while (head < shorter && a[head] == b[head]) ++head;
  if (head > 0 && head < shorter && a[head - 1].isHighSurrogate()) --head;
  return head;
}

qsizetype same_tail(const QString& a, const QString& b, qsizetype head) {
  const qsizetype room = std::min(a.size(), b.size()) - head;
  qsizetype tail = 0;
  while (tail < room && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  if (tail > 0 && tail < room && a[a.size() - tail].isLowSurrogate()) --tail;
  return tail;
}

}  // namespace

QRect StatusLine::set_text(const QString& text) {
  if (text == text_) return QRect();
  span same;
  same.head = same_head(text_, text);
  same.tail = same_tail(text_, text, same.head);
  std::vector<qreal> next = edges_after(text, same);
  const QRect changed = changed_part(text, next, same);
  text_ = text;
  edges_ = std::move(next);
  // What the old and the new text share was looked at with the old one.
  runs_drawn_alone_ = runs_drawn_alone_ ? in_own_face(text_, same.head, text_.size() - same.tail)
                                        : in_own_face(text_, 0, text_.size());
  runs_drawn_alone_ = runs_drawn_alone_ && !font().kerning();
  update(changed);
  return changed;
}

void StatusLine::set_font(const QFont& font) {
  if (font == this->font()) return;
  setFont(font);
  measure_font();
  // Every character measured afresh in the new font.
  edges_ = edges_after(text_, span{0, 0});
  runs_drawn_alone_ = !font.kerning() && in_own_face(text_, 0, text_.size());
  updateGeometry();
  update();
}

QSize StatusLine::sizeHint() const {
  return minimumSizeHint();
}

QSize StatusLine::minimumSizeHint() const {
  return QSize(0, fontMetrics().height());
}

// The columns from the first character that differs to the last, widened by
// what a glyph may reach past its advance. When the differing middle keeps
// its width, what follows it stays in place; else everything after the
// first difference moves, in the old text as in the new.
QRect StatusLine::changed_part(const QString& after, const std::vector<qreal>& after_edges, span same) const {
  const qreal left = after_edges[same.head];
  const qreal before_end = edges_[text_.size() - same.tail];
  const qreal after_end = after_edges[after.size() - same.tail];
  qreal right = std::max(before_end, after_end);
  if (before_end != after_end) right = std::max(edges_.back(), after_edges.back());
  const int x = contentsRect().left();
  const int from = x + static_cast<int>(std::floor(left)) - reach_;
  const int to = x + static_cast<int>(std::ceil(right)) + reach_;
  return QRect(from, 0, to - from, height());
}

// ---------------------------------------------------------------------------
// Drawing
// ---------------------------------------------------------------------------

// Only the characters whose ink may fall in the part repainted are drawn,
// where a run of them draws as the whole line does; else the whole line.
void StatusLine::paintEvent(QPaintEvent* event) {
  QPainter painter(this);
  const QRect area = event->rect();
  painter.fillRect(area, palette().brush(backgroundRole()));
  const QRect text_area = contentsRect();
  qsizetype first = 0, end = text_.size();
  if (runs_drawn_alone_) {
    while (first < end && text_area.left() + edges_[first + 1] + reach_ <= area.left()) ++first;
    while (end > first && text_area.left() + edges_[end - 1] - reach_ > area.right()) --end;
    if (first > 0 && first < text_.size() && text_[first].isLowSurrogate()) --first;
    if (end < text_.size() && text_[end].isLowSurrogate()) ++end;
  }
  if (first == end) return;
  if (first == 0 && end == text_.size()) {
    style()->drawItemText(&painter, text_area, TEXT_FLAGS, palette(), isEnabled(), text_, foregroundRole());
    return;
  }
  // The run starts where the whole line puts its first character, in whole
  // pixels and the fraction of one that the advances before it add up to.
  // The run's own rectangle would clip the ink its first character reaches
  // left of its place; the painter's clip is the part repainted already.
  const qreal start = edges_[first];
  const int whole = static_cast<int>(std::floor(start));
  painter.translate(start - whole, 0);
  const QRect run_area = text_area.adjusted(whole, 0, 0, 0);
  style()->drawItemText(&painter, run_area, TEXT_FLAGS | Qt::TextDontClip, palette(), isEnabled(),
                        text_.mid(first, end - first), foregroundRole());
}
