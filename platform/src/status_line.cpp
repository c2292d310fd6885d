#include "status_line.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace {

// As the toolkit's label places a line of plain text.
constexpr int TEXT_FLAGS = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextForceLeftToRight;

// Where two texts start and stop differing: the length of the part they
// begin with and of the part they end with, never splitting a surrogate
// pair, and together no longer than the shorter text.
struct common_ends {
  qsizetype head = 0, tail = 0;
};

common_ends common_ends_of(const QString& a, const QString& b) {
  common_ends ends;
  const qsizetype shorter = std::min(a.size(), b.size());
  while (ends.head < shorter && a[ends.head] == b[ends.head]) ++ends.head;
  if (ends.head > 0 && ends.head < shorter && a[ends.head - 1].isHighSurrogate()) --ends.head;
  while (ends.tail < shorter - ends.head && a[a.size() - 1 - ends.tail] == b[b.size() - 1 - ends.tail])
    ++ends.tail;
  if (ends.tail > 0 && ends.tail < shorter - ends.head && a[a.size() - ends.tail].isLowSurrogate())
    --ends.tail;
  return ends;
}

// Where the character at `index` of a laid-out line starts.
qreal x_at(const QTextLayout& layout, qsizetype index) {
  if (layout.lineCount() == 0) return 0;
  return layout.lineAt(0).cursorToX(static_cast<int>(index));
}

}  // namespace

StatusLine::StatusLine() : line_(laid_out(text_)) {
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

StatusLine::~StatusLine() = default;

// The text shaped once, for the places of its characters.
std::unique_ptr<QTextLayout> StatusLine::laid_out(const QString& text) const {
  auto layout = std::make_unique<QTextLayout>(text, font());
  QTextOption option;
  option.setTextDirection(Qt::LeftToRight);
  option.setWrapMode(QTextOption::NoWrap);
  layout->setTextOption(option);
  layout->beginLayout();
  layout->createLine();
  layout->endLayout();
  return layout;
}

QRect StatusLine::set_text(const QString& text) {
  if (text == text_) return QRect();
  std::unique_ptr<QTextLayout> next = laid_out(text);
  const QRect changed = changed_part(text, *next);
  text_ = text;
  line_ = std::move(next);
  update(changed);
  return changed;
}

void StatusLine::set_font(const QFont& font) {
  if (font == this->font()) return;
  setFont(font);
  line_ = laid_out(text_);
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
QRect StatusLine::changed_part(const QString& after, const QTextLayout& next) const {
  const common_ends ends = common_ends_of(text_, after);
  const qreal left = x_at(next, ends.head);
  const qreal before_end = x_at(*line_, text_.size() - ends.tail);
  const qreal after_end = x_at(next, after.size() - ends.tail);
  qreal right = std::max(before_end, after_end);
  if (before_end != after_end) right = std::max(x_at(*line_, text_.size()), x_at(next, after.size()));
  const QFontMetrics metrics = fontMetrics();
  const int reach = std::max({-metrics.minLeftBearing(), -metrics.minRightBearing(), 0}) + 1;
  const int x = contentsRect().left();
  const int from = x + static_cast<int>(std::floor(left)) - reach;
  const int to = x + static_cast<int>(std::ceil(right)) + reach;
  return QRect(from, 0, to - from, height());
}

void StatusLine::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  style()->drawItemText(&painter, contentsRect(), TEXT_FLAGS, palette(), isEnabled(), text_,
                        foregroundRole());
}
