// The window of one's own texts.
//
// Sections:
//   1. Texts and the reading in the background
//   2. The window: what its buttons do, its parts
//   3. The text read, the table, the kept texts
//   4. Opening, closing, and what the tests and the runner do
#include "owntext/own_text_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <atomic>
#include <random>

#include "host/app_state.h"
#include "lessons/own_text.h"
#include "phrases/course_phrases.h"
#include "phrases/kept_texts.h"
#include "phrases/phrase_check.h"
#include "phrases/phrase_reader.h"
#include "phrases/text_file.h"
#include "platform/sjis.h"

// ---------------------------------------------------------------------------
// 1. Texts and the reading in the background
// ---------------------------------------------------------------------------

namespace {

QString utf8(const std::string& text) {
  return QString::fromStdString(text);
}

QString utf8(const char* text) {
  return QString::fromUtf8(text);
}

// Told in the platform's message box, as the tutor tells everything. The
// box hands the keyboard to the tutor's window as it closes; the learner
// was in this one, which comes back in front with the keyboard.
void tell(QWidget* window, const std::string& text) {
  std::string sjis, caption;
  zv_sjis::utf8_to_sjis(text, sjis);
  zv_sjis::utf8_to_sjis(OWN_TEXT_TITLE, caption);
  MessageBox(nullptr, sjis.c_str(), caption.c_str(), MB_OK);
  if (window->isVisible()) {
    window->raise();
    window->activateWindow();
  }
}

// A text made ready to show: read afresh, or a kept one opened; each phrase
// with what the methods can type of it.
struct prepared_text {
  bool read = false;       // read afresh (else opened)
  bool dictionary = true;  // read with the dictionary
  kept_text text;
  std::vector<phrase_status> statuses;
};

std::vector<phrase_status> statuses_of(const std::vector<kept_phrase>& phrases) {
  std::vector<phrase_status> statuses;
  statuses.reserve(phrases.size());
  for (const kept_phrase& p : phrases) statuses.push_back(status_of(p.text, p.reading));
  return statuses;
}

// On a thread of their own, so that the window (and the tutor) go on
// answering while a long text is read or checked. Files are read and
// written on the window's thread only.
prepared_text read_in_background(const std::string& text, const std::atomic<bool>* stop) {
  phrase_reader reader;
  prepared_text done{true, reader.has_dictionary(), {}, {}};
  for (text_phrase& p : reader.read(text, stop))
    done.text.phrases.push_back({std::move(p.text), std::move(p.reading), true});
  done.statuses = statuses_of(done.text.phrases);
  return done;
}

prepared_text check_in_background(const kept_text& text) {
  return {false, true, text, statuses_of(text.phrases)};
}

const QColor CANNOT_TYPE(192, 0, 0);
constexpr int KEPT_WIDTH = 190;  // the list of kept texts, at first
constexpr int REASON_WIDTH = 250;

enum column { USED_COLUMN, TEXT_COLUMN, READING_COLUMN, REASON_COLUMN, COLUMN_COUNT };

// ---------------------------------------------------------------------------
// 2. The window
// ---------------------------------------------------------------------------

class texts_window : public QWidget {
 public:
  texts_window() {
    setWindowTitle(utf8(OWN_TEXT_TITLE));
    build();
    paste_->setPlainText(utf8(read_pasted_text()));
    show_kept_names();
    QObject::connect(&watcher_, &QFutureWatcher<prepared_text>::finished, this, [this] { take_prepared(); });
    // The text worked on last comes back as it was left.
    if (kept_list_->count() > 0) open_kept(kept_list_->item(0)->text().toStdString());
  }

  // A text still being read is not wanted any more: the reading stops at
  // its next sentence, so that the tutor closes at once.
  ~texts_window() override {
    stopping_ = true;
    watcher_.waitForFinished();
    keep_pasted();
  }

  // ---- what the buttons do ----

  void paste(const std::string& text) { paste_->setPlainText(utf8(text)); }
  std::string pasted() const { return paste_->toPlainText().toStdString(); }

  void read() {
    std::string text = pasted();
    keep_pasted();
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
      status_->setText(utf8("文章がありません。ここに貼り付けるか、ファイルを開いてください。"));
      return;
    }
    if (busy()) return;
    read_button_->setEnabled(false);
    status_->setText(utf8("読みを調べています…"));
    watcher_.setFuture(QtConcurrent::run(read_in_background, text, &stopping_));
  }

  bool busy() const { return watcher_.isRunning(); }

  void open_file(const std::string& path) {
    text_file file = read_text_file(path);
    if (file.problem != text_file_problem::none) {
      tell(this, text_file_message(file.problem));
      return;
    }
    paste(file.utf8);
    read();
  }

  void clear() {
    paste_->clear();
    write_pasted_text("");
  }

  void start(input_mode mode, bool shuffled) {
    std::vector<text_phrase> used;
    for (const kept_phrase& p : shown_.phrases) {
      if (p.used) used.push_back({p.text, p.reading});
    }
    std::vector<own_text_phrase> phrases = phrases_for_course(mode, used);
    if (phrases.empty()) {
      tell(this, nothing_to_type_message(mode));
      return;
    }
    if (shuffled) std::shuffle(phrases.begin(), phrases.end(), std::minstd_rand(platform_time()));
    hand_over_own_text(course_text(shown_.name), std::move(phrases));
    PostMessage(main_window, WM_COMMAND, own_text_command(mode), 0);
    SetActiveWindow(main_window);
  }

  void edit_reading(int row, const std::string& reading) {
    QTableWidgetItem* item = table_->item(row, READING_COLUMN);
    if (item != nullptr) item->setText(utf8(reading));
  }

  void use(int row, bool used) {
    QTableWidgetItem* item = table_->item(row, USED_COLUMN);
    if (item != nullptr) item->setCheckState(used ? Qt::Checked : Qt::Unchecked);
  }

  std::vector<own_text_row> rows() const {
    std::vector<own_text_row> out;
    for (int row = 0; row < table_->rowCount(); ++row) {
      own_text_row r;
      r.text = table_->item(row, TEXT_COLUMN)->text().toStdString();
      r.reading = table_->item(row, READING_COLUMN)->text().toStdString();
      r.reason = table_->item(row, REASON_COLUMN)->text().toStdString();
      r.used = table_->item(row, USED_COLUMN)->checkState() == Qt::Checked;
      r.red = table_->item(row, READING_COLUMN)->foreground().color() == CANNOT_TYPE;
      out.push_back(r);
    }
    return out;
  }

  std::string status() const { return status_->text().toStdString(); }
  const kept_text& shown() const { return shown_; }

  std::vector<std::string> kept() const {
    std::vector<std::string> names;
    for (int i = 0; i < kept_list_->count(); ++i) names.push_back(kept_list_->item(i)->text().toStdString());
    return names;
  }

  void open_kept(const std::string& name) {
    kept_text text;
    if (busy()) return;
    if (!load_kept_text(name, text)) {
      tell(this, "「" + name + "」を読めませんでした。");
      show_kept_names();
      return;
    }
    status_->setText(utf8("開いています…"));
    watcher_.setFuture(QtConcurrent::run(check_in_background, text));
  }

  // A name written over in the list: the item is left where it is, with the
  // new name or, refused, the old one again. The list is not built anew
  // here, nor a message shown: the item's editor is still closing, and the
  // toolkit closes it after this returns (a list built anew here had taken
  // the item away from under its editor).
  void rename_kept(QListWidgetItem* item) {
    std::string name = item->data(Qt::UserRole).toString().toStdString(), to = item->text().toStdString();
    if (to == name) return;
    QSignalBlocker quiet(kept_list_);
    if (!rename_kept_text(name, to)) {
      item->setText(utf8(name));
      QMetaObject::invokeMethod(
          this,
          [this, to] {
            tell(this,
                 "「" + to +
                     "」という名前にはできません。ほかの文章の名前か、ファイルの名前にできない名前です。");
          },
          Qt::QueuedConnection);
      return;
    }
    item->setData(Qt::UserRole, utf8(to));
    if (shown_.name == name) shown_.name = to;
  }

  // What a person does with the list's buttons: a text chosen, 削除…
  // pressed, and its question answered.
  void choose_kept(const std::string& name) { select_kept(name); }
  void press_delete() { delete_button_->click(); }
  // 名前を変える, the new name written over the old one in the list and
  // Enter pressed.
  void rename_in_list(const std::string& name, const std::string& to) {
    select_kept(name);
    rename_button_->click();
    auto* editor = qobject_cast<QLineEdit*>(kept_list_->indexWidget(kept_list_->currentIndex()));
    if (editor == nullptr) return;
    editor->setText(utf8(to));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(editor, &enter);
    // The name is taken as the editor closes, and what that posts (the
    // message of a name refused) is handled in the pass after.
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
  }
  void answer_delete(bool yes) { (yes ? confirm_yes_ : confirm_no_)->click(); }
  std::string delete_question() const {
    return confirm_->isHidden() ? "" : confirm_text_->text().toStdString();
  }

  void delete_kept(const std::string& name) {
    delete_kept_text(name);
    if (shown_.name == name) show_text({}, {});
    show_kept_names();
  }

 protected:
  // The list of kept texts narrow at first, the text and its phrases wide.
  void showEvent(QShowEvent* event) override {
    if (!shown_once_) whole_->setSizes({KEPT_WIDTH, std::max(width() - KEPT_WIDTH, KEPT_WIDTH)});
    shown_once_ = true;
    QWidget::showEvent(event);
  }

  // Closing only hides the window: what it shows stays for the next open.
  void closeEvent(QCloseEvent* event) override {
    keep_pasted();
    event->accept();
  }

 private:
  void build() {
    kept_list_ = new QListWidget();
    kept_list_->setEditTriggers(QAbstractItemView::EditKeyPressed);
    auto* open_kept_button = new QPushButton(utf8("開く"));
    rename_button_ = new QPushButton(utf8("名前を変える"));
    delete_button_ = new QPushButton(utf8("削除…"));
    auto* kept_buttons = new QVBoxLayout();
    kept_buttons->addWidget(open_kept_button);
    kept_buttons->addWidget(rename_button_);
    kept_buttons->addWidget(delete_button_);
    // Deleting asks here, in the window, before it deletes.
    confirm_ = new QWidget();
    confirm_text_ = new QLabel();
    confirm_text_->setWordWrap(true);
    confirm_yes_ = new QPushButton(utf8("削除する"));
    confirm_no_ = new QPushButton(utf8("やめる"));
    auto* confirm_layout = new QVBoxLayout(confirm_);
    confirm_layout->setContentsMargins(0, 0, 0, 0);
    confirm_layout->addWidget(confirm_text_);
    auto* confirm_buttons = new QHBoxLayout();
    confirm_buttons->addWidget(confirm_yes_);
    confirm_buttons->addWidget(confirm_no_);
    confirm_layout->addLayout(confirm_buttons);
    confirm_->hide();
    auto* kept_box = new QGroupBox(utf8("残してある文章"));
    auto* kept_layout = new QVBoxLayout(kept_box);
    kept_layout->addWidget(kept_list_, 1);
    kept_layout->addLayout(kept_buttons);
    kept_layout->addWidget(confirm_);

    paste_ = new QPlainTextEdit();
    paste_->setPlaceholderText(utf8("ここに文章を貼り付けるか、ファイルを開いてください。"));
    auto* open_button = new QPushButton(utf8("ファイルを開く…"));
    read_button_ = new QPushButton(utf8("読みを付ける"));
    read_button_->setDefault(true);
    auto* clear_button = new QPushButton(utf8("消す"));
    auto* paste_buttons = new QHBoxLayout();
    paste_buttons->addWidget(open_button);
    paste_buttons->addStretch(1);
    paste_buttons->addWidget(clear_button);
    paste_buttons->addWidget(read_button_);
    auto* paste_box = new QGroupBox(utf8("文章"));
    auto* paste_layout = new QVBoxLayout(paste_box);
    paste_layout->addWidget(paste_, 1);
    paste_layout->addLayout(paste_buttons);

    status_ = new QLabel(utf8("文章を貼り付けて「読みを付ける」を押すと、文に分けて読みを付けます。"));
    status_->setWordWrap(true);
    table_ = new QTableWidget(0, COLUMN_COUNT);
    table_->setHorizontalHeaderLabels(
        {utf8("使う"), utf8("文"), utf8("読み（直せます）"), utf8("打てないわけ")});
    table_->verticalHeader()->setVisible(false);
    table_->horizontalHeader()->setSectionResizeMode(USED_COLUMN, QHeaderView::ResizeToContents);
    table_->horizontalHeader()->setSectionResizeMode(TEXT_COLUMN, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(READING_COLUMN, QHeaderView::Stretch);
    table_->horizontalHeader()->setSectionResizeMode(REASON_COLUMN, QHeaderView::Interactive);
    table_->setColumnWidth(REASON_COLUMN, REASON_WIDTH);
    table_->setWordWrap(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
    shuffled_ = new QCheckBox(utf8("順番をばらばらにする"));
    auto* romaji_button = new QPushButton(utf8("ローマ字入力で練習"));
    auto* kana_button = new QPushButton(utf8("かな入力で練習"));
    auto* start_buttons = new QHBoxLayout();
    start_buttons->addWidget(shuffled_);
    start_buttons->addStretch(1);
    start_buttons->addWidget(romaji_button);
    start_buttons->addWidget(kana_button);
    auto* phrases_box = new QGroupBox(utf8("文と読み"));
    auto* phrases_layout = new QVBoxLayout(phrases_box);
    phrases_layout->addWidget(status_);
    phrases_layout->addWidget(table_, 1);
    phrases_layout->addLayout(start_buttons);

    auto* right = new QSplitter(Qt::Vertical);
    right->addWidget(paste_box);
    right->addWidget(phrases_box);
    right->setStretchFactor(0, 2);
    right->setStretchFactor(1, 3);
    whole_ = new QSplitter(Qt::Horizontal);
    whole_->addWidget(kept_box);
    whole_->addWidget(right);
    whole_->setStretchFactor(0, 0);
    whole_->setStretchFactor(1, 1);
    auto* page = new QVBoxLayout(this);
    page->addWidget(whole_);
    setMinimumSize(640, 480);

    QObject::connect(read_button_, &QPushButton::clicked, this, [this] { read(); });
    QObject::connect(clear_button, &QPushButton::clicked, this, [this] { clear(); });
    QObject::connect(open_button, &QPushButton::clicked, this, [this] {
      QString path = QFileDialog::getOpenFileName(this, utf8("文章のファイルを開く"), QString(),
                                                  utf8("文章 (*.txt);;すべてのファイル (*)"));
      if (!path.isEmpty()) open_file(path.toStdString());
    });
    QObject::connect(romaji_button, &QPushButton::clicked, this,
                     [this] { start(input_mode::romaji, shuffled_->isChecked()); });
    QObject::connect(kana_button, &QPushButton::clicked, this,
                     [this] { start(input_mode::kana, shuffled_->isChecked()); });
    QObject::connect(table_, &QTableWidget::itemChanged, this,
                     [this](QTableWidgetItem* item) { changed(item); });
    QObject::connect(open_kept_button, &QPushButton::clicked, this, [this] {
      if (kept_list_->currentItem() != nullptr) open_kept(kept_list_->currentItem()->text().toStdString());
    });
    QObject::connect(kept_list_, &QListWidget::itemActivated, this,
                     [this](QListWidgetItem* item) { open_kept(item->text().toStdString()); });
    QObject::connect(rename_button_, &QPushButton::clicked, this, [this] {
      if (kept_list_->currentItem() != nullptr) kept_list_->editItem(kept_list_->currentItem());
    });
    // A name edited in the list renames its text.
    QObject::connect(kept_list_, &QListWidget::itemChanged, this,
                     [this](QListWidgetItem* item) { rename_kept(item); });
    // The question names the text chosen when 削除… was pressed, and the
    // answer deletes that one, whatever is chosen in the list meanwhile.
    QObject::connect(delete_button_, &QPushButton::clicked, this, [this] {
      if (kept_list_->currentItem() == nullptr) return;
      to_delete_ = kept_list_->currentItem()->data(Qt::UserRole).toString().toStdString();
      confirm_text_->setText(utf8("「%1」を削除しますか？").arg(utf8(to_delete_)));
      confirm_->show();
    });
    QObject::connect(confirm_yes_, &QPushButton::clicked, this, [this] {
      confirm_->hide();
      delete_kept(to_delete_);
    });
    QObject::connect(confirm_no_, &QPushButton::clicked, confirm_, &QWidget::hide);
    QObject::connect(paste_, &QPlainTextEdit::textChanged, this, [this] { keep_soon_.start(); });
    keep_soon_.setSingleShot(true);
    keep_soon_.setInterval(1000);
    QObject::connect(&keep_soon_, &QTimer::timeout, this, [this] { keep_pasted(); });
  }

  // ---------------------------------------------------------------------------
  // 3. The text read, the table, the kept texts
  // ---------------------------------------------------------------------------

  void keep_pasted() {
    keep_soon_.stop();
    write_pasted_text(pasted());
  }

  // A text opened is shown; one read is kept as a new text, unless the same
  // text is kept already, which then comes back with its corrections.
  void take_prepared() {
    read_button_->setEnabled(true);
    prepared_text done = watcher_.result();
    if (!done.read) {
      show_text(done.text, done.statuses);
      return;
    }
    if (!done.dictionary && !dictionary_told_) {
      dictionary_told_ = true;
      tell(this, no_dictionary_message());
    }
    kept_text kept;
    if (find_kept_text(done.text.phrases, kept)) {
      for (std::size_t i = 0; i < kept.phrases.size(); ++i) {
        if (kept.phrases[i].reading != done.text.phrases[i].reading)
          done.statuses[i] = status_of(kept.phrases[i].text, kept.phrases[i].reading);
      }
      done.text = kept;
    } else {
      done.text.name = new_kept_text_name(done.text.phrases);
      if (!done.text.phrases.empty() && !save_kept_text(done.text))
        tell(this, "文章を残しておけませんでした。\n" + kept_texts_folder() + " に書き込めません。");
    }
    show_kept_names();
    show_text(done.text, done.statuses);
    if (!done.dictionary)
      status_->setText(status_->text() + utf8("　辞書がないため、読みは自分で書いてください。"));
  }

  void show_text(const kept_text& text, std::vector<phrase_status> statuses) {
    shown_ = text;
    statuses_ = std::move(statuses);
    QSignalBlocker quiet(table_);
    table_->setUpdatesEnabled(false);
    table_->setRowCount(static_cast<int>(text.phrases.size()));
    for (int row = 0; row < table_->rowCount(); ++row) {
      const kept_phrase& p = text.phrases[static_cast<std::size_t>(row)];
      auto* used = new QTableWidgetItem();
      used->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
      used->setCheckState(p.used ? Qt::Checked : Qt::Unchecked);
      table_->setItem(row, USED_COLUMN, used);
      auto* phrase = new QTableWidgetItem(utf8(p.text));
      phrase->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      table_->setItem(row, TEXT_COLUMN, phrase);
      table_->setItem(row, READING_COLUMN, new QTableWidgetItem(utf8(p.reading)));
      auto* reason = new QTableWidgetItem();
      reason->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
      table_->setItem(row, REASON_COLUMN, reason);
      show_status_of(row);
    }
    table_->setUpdatesEnabled(true);
    select_kept(text.name);
    count_phrases();
  }

  // The reading red and the reason beside it while it cannot be typed.
  void show_status_of(int row) {
    const phrase_status& status = statuses_[static_cast<std::size_t>(row)];
    QSignalBlocker quiet(table_);
    QTableWidgetItem* reading = table_->item(row, READING_COLUMN);
    reading->setForeground(status.romaji ? palette().color(QPalette::Text) : CANNOT_TYPE);
    QTableWidgetItem* reason = table_->item(row, REASON_COLUMN);
    reason->setText(utf8(status.reason));
    reason->setForeground(status.romaji ? palette().color(QPalette::Text) : CANNOT_TYPE);
  }

  // How many phrases each method will type, and whether some cannot be.
  void count_phrases() {
    int romaji = 0, kana = 0, cannot = 0;
    for (std::size_t i = 0; i < shown_.phrases.size(); ++i) {
      bool used = shown_.phrases[i].used;
      romaji += used && statuses_[i].romaji ? 1 : 0;
      kana += used && statuses_[i].kana ? 1 : 0;
      cannot += statuses_[i].romaji ? 0 : 1;
    }
    QString text = utf8("%1 文。練習に使う文は、ローマ字入力で %2、かな入力で %3。")
                       .arg(shown_.phrases.size())
                       .arg(romaji)
                       .arg(kana);
    if (cannot > 0) text += utf8("赤い読みは打てません。直すと練習に使えます。");
    status_->setText(text);
  }

  // A reading written over is taken as the course types it; a phrase left
  // out or taken back. Either way the kept text is written again.
  void changed(QTableWidgetItem* item) {
    auto row = static_cast<std::size_t>(item->row());
    if (row >= shown_.phrases.size()) return;
    kept_phrase& p = shown_.phrases[row];
    if (item->column() == READING_COLUMN) {
      p.reading = typed_form(item->text().toStdString());
      statuses_[row] = status_of(p.text, p.reading);
      QSignalBlocker quiet(table_);
      item->setText(utf8(p.reading));
    } else if (item->column() == USED_COLUMN) {
      p.used = item->checkState() == Qt::Checked;
    } else {
      return;
    }
    show_status_of(item->row());
    count_phrases();
    if (!shown_.name.empty()) save_kept_text(shown_);
  }

  void show_kept_names() {
    QSignalBlocker quiet(kept_list_);
    kept_list_->clear();
    for (const std::string& name : kept_text_names()) {
      auto* item = new QListWidgetItem(utf8(name));
      item->setData(Qt::UserRole, utf8(name));
      item->setFlags(item->flags() | Qt::ItemIsEditable);
      kept_list_->addItem(item);
    }
    select_kept(shown_.name);
  }

  void select_kept(const std::string& name) {
    for (int i = 0; i < kept_list_->count(); ++i) {
      if (kept_list_->item(i)->text().toStdString() == name) kept_list_->setCurrentRow(i);
    }
  }

  QSplitter* whole_ = nullptr;
  bool shown_once_ = false;
  QListWidget* kept_list_ = nullptr;
  QPushButton* rename_button_ = nullptr;
  QPushButton* delete_button_ = nullptr;
  QWidget* confirm_ = nullptr;
  QLabel* confirm_text_ = nullptr;
  QPushButton* confirm_yes_ = nullptr;
  QPushButton* confirm_no_ = nullptr;
  std::string to_delete_;  // the kept text that the question names
  QPlainTextEdit* paste_ = nullptr;
  QPushButton* read_button_ = nullptr;
  QLabel* status_ = nullptr;
  QTableWidget* table_ = nullptr;
  QCheckBox* shuffled_ = nullptr;
  QFutureWatcher<prepared_text> watcher_;
  std::atomic<bool> stopping_{false};
  QTimer keep_soon_;
  kept_text shown_;
  std::vector<phrase_status> statuses_;  // of shown_'s phrases
  bool dictionary_told_ = false;
};

// ---------------------------------------------------------------------------
// 4. Opening, closing, and what the tests and the runner do
// ---------------------------------------------------------------------------

constexpr int DEFAULT_WIDTH = 960;
constexpr int DEFAULT_HEIGHT = 680;

texts_window*& the_window() {
  static texts_window* window = nullptr;
  return window;
}

texts_window& window() {
  texts_window*& w = the_window();
  if (w == nullptr) {
    w = new texts_window();
    w->resize(DEFAULT_WIDTH, DEFAULT_HEIGHT);
  }
  return *w;
}

}  // namespace

own_text_window_hooks own_text_hooks() {
  return {open_own_text_window, close_own_text_window};
}

// A window shown anew comes up in front; one already open is brought there.
void open_own_text_window(HWND) {
  texts_window& w = window();
  bool was_visible = w.isVisible();
  w.show();
  if (was_visible) w.raise();
  w.activateWindow();
}

void close_own_text_window() {
  delete the_window();
  the_window() = nullptr;
}

void own_text_paste(const std::string& text) {
  window().paste(text);
}

std::string own_text_pasted() {
  return window().pasted();
}

void own_text_read() {
  window().read();
}

bool own_text_busy() {
  return window().busy();
}

bool own_text_wait() {
  QElapsedTimer clock;
  clock.start();
  while (window().busy() && clock.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The watcher's word that it is done arrives as an event of its own.
  QCoreApplication::processEvents();
  return !window().busy();
}

void own_text_open_file(const std::string& path) {
  window().open_file(path);
}

void own_text_clear() {
  window().clear();
}

std::vector<own_text_row> own_text_rows() {
  return window().rows();
}

void own_text_edit_reading(int row, const std::string& reading) {
  window().edit_reading(row, reading);
}

void own_text_use(int row, bool used) {
  window().use(row, used);
}

std::string own_text_status() {
  return window().status();
}

void own_text_start(input_mode mode, bool shuffled) {
  window().start(mode, shuffled);
}

std::vector<std::string> own_text_kept() {
  return window().kept();
}

std::string own_text_shown() {
  return window().shown().name;
}

void own_text_open_kept(const std::string& name) {
  window().open_kept(name);
}

void own_text_rename_kept(const std::string& name, const std::string& to) {
  window().rename_in_list(name, to);
}

void own_text_delete_kept(const std::string& name) {
  window().choose_kept(name);
  window().press_delete();
  window().answer_delete(true);
}

void own_text_choose_kept(const std::string& name) {
  window().choose_kept(name);
}

void own_text_press_delete() {
  window().press_delete();
}

std::string own_text_delete_question() {
  return window().delete_question();
}

void own_text_answer_delete(bool yes) {
  window().answer_delete(yes);
}

bool save_own_text_picture(const std::string& png, int width, int height) {
  texts_window& w = window();
  bool was_visible = w.isVisible();
  if (!was_visible) w.setAttribute(Qt::WA_DontShowOnScreen);
  w.resize(width, height);
  w.show();
  QCoreApplication::processEvents();
  bool saved = w.grab().save(QString::fromStdString(png), "PNG");
  if (!was_visible) {
    w.hide();
    w.setAttribute(Qt::WA_DontShowOnScreen, false);
  }
  return saved;
}
