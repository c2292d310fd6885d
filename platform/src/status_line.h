// The status line's text: one line drawn as the toolkit's label draws it,
// as high as a line of its font whatever it says. A new text repaints only
// the part of the line it changed and never lays out the bar again; the
// same text does nothing.
#pragma once

#include <QString>
#include <QWidget>
#include <memory>

class QTextLayout;

class StatusLine : public QWidget {
 public:
  StatusLine();
  ~StatusLine() override;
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
  std::unique_ptr<QTextLayout> laid_out(const QString& text) const;
  QRect changed_part(const QString& after, const QTextLayout& next) const;
  QString text_;
  std::unique_ptr<QTextLayout> line_;  // the text's, in the line's font
};
