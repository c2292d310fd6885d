// The status line's text: one line drawn as the toolkit's label draws it,
// as high as a line of its font whatever it says. A new text repaints only
// the part of the line it changed, and draws only the characters there;
// it never lays out the bar again, and the same text does nothing.
#pragma once

#include <QRawFont>
#include <QString>
#include <QWidget>
#include <vector>

class StatusLine : public QWidget {
 public:
  StatusLine();
  const QString& text() const { return text_; }
  // Repaints the part of the line the text changed, and gives it.
  QRect set_text(const QString& text);
  // A new font changes the line's height: the bar is laid out again.
  void set_font(const QFont& font);
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  struct span {
    qsizetype head = 0, tail = 0;  // the characters the old and the new text begin and end with
  };
  void measure_font();
  std::vector<qreal> laid_out_edges(const QString& text) const;
  std::vector<qreal> edges_after(const QString& after, span same) const;
  bool in_own_face(const QString& text, qsizetype from, qsizetype to) const;
  QRect changed_part(const QString& after, const std::vector<qreal>& after_edges, span same) const;
  QString text_;
  std::vector<qreal> edges_;  // where each character of the text starts, and where the last ends
  // Every character in the font's own face, each starting on a whole pixel
  // (as the face's hinted advances put them): then a run of the text draws
  // as the same characters of the whole line do.
  bool runs_drawn_alone_ = false;
  QRawFont face_;  // the font's own face, without the faces that stand in for it
  int reach_ = 1;  // how far a glyph's ink may reach past its advance, and a pixel
};
