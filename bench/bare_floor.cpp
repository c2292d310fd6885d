// The bare floor: a toolkit widget that changes one pixel on every key
// press and paints nothing else but white, with no menu bar and no text, so
// that it never loads a font. bench.sh prints it beside the floor
// (floor.cpp) as a reference: what the toolkit costs at the very least.
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QWidget>

namespace {

class floor_widget : public QWidget {
 public:
  floor_widget() {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setWindowTitle("bare");
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    QPainter painter(this);
    painter.fillRect(event->rect(), Qt::white);
    if (dot_) painter.fillRect(QRect(0, 0, 1, 1), Qt::black);
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (event->isAutoRepeat()) return;
    dot_ = !dot_;
    update(QRect(0, 0, 1, 1));
  }

 private:
  bool dot_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  floor_widget widget;
  widget.resize(640, 480);
  widget.show();
  return app.exec();
}
