// The floor of the window measurements: the least a toolkit program does
// that looks like the tutor. A main window with a menu bar of five Japanese
// titles, a line of Japanese text in IPA Gothic, and a 40 x 40 key with a
// legend that is lit on a key press and put back on its release, each a
// repaint of that square alone. What it costs to start with those fonts
// and that menu bar, to take a key and put its change on the screen, to
// redraw after a resize and to hold the window in memory is what the
// toolkit itself costs a program of that kind; the tutor is measured
// against it in the same run (bench.sh). bare_floor.cpp is the bare widget
// without text or menu bar, kept beside it as a reference.
#include <QApplication>
#include <QFont>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QWidget>

namespace {

// The menu bar's titles and the line of text, in Japanese as the tutor's.
const char* const MENU_TITLES[] = {"ステップ(&S)", "設定(&C)", "成績(&R)", "次へ(&N)", "ヘルプ(&H)"};
const char* const LINE = "キーを押すと、その場所の四角が光ります";
const char* const LEGEND = "あ";
constexpr int LINE_PIXELS = 20;
// The key: clear of the left column, where the benchmark finds the
// client area by its white rows.
const QRect KEY(100, 100, 40, 40);

class floor_widget : public QWidget {
 public:
  floor_widget() : font_(QStringLiteral("IPAGothic")) {
    font_.setPixelSize(LINE_PIXELS);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    painter.setFont(font_);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(20, 40), QString::fromUtf8(LINE));
    painter.fillRect(KEY, lit_ ? QColor(255, 64, 64) : Qt::white);
    painter.drawRect(KEY.adjusted(0, 0, -1, -1));
    painter.setPen(lit_ ? Qt::white : Qt::black);
    painter.drawText(KEY, Qt::AlignCenter, QString::fromUtf8(LEGEND));
  }
  void keyPressEvent(QKeyEvent* event) override { light(event, true); }
  void keyReleaseEvent(QKeyEvent* event) override { light(event, false); }

 private:
  void light(QKeyEvent* event, bool on) {
    if (event->isAutoRepeat()) return;
    lit_ = on;
    update(KEY);
  }

  QFont font_;
  bool lit_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("floor"));
  for (const char* title : MENU_TITLES) window.menuBar()->addMenu(QString::fromUtf8(title))->addAction("…");
  auto* widget = new floor_widget;
  window.setCentralWidget(widget);
  widget->setFocus();
  window.resize(640, 480);
  window.show();
  return app.exec();
}
