// The statistics window.
//
// Sections:
//   1. What the window shows, read from the records
//   2. Texts and colours
//   3. The keyboard view (the heat map, its arrows and its hover text)
//   4. The legend bar
//   5. The charts
//   6. The window
//   7. Opening, refreshing, pictures
//   8. What a person would see cut or overlapping
#include "stats/statistics_window.h"

#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QButtonGroup>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QCloseEvent>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QGraphicsScene>
#include <QGraphicsSimpleTextItem>
#include <QGraphicsTextItem>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineSeries>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QStackedBarSeries>
#include <QStyle>
#include <QTableWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <memory>

#include "host/app_state.h"
#include "host/host.h"
#include "host/settings.h"
#include "keyboard/key_tables.h"
#include "lessons/japanese.h"
#include "lessons/weak_keys.h"
#include "platform/placement.h"
#include "platform/sjis.h"
#include "practice/weak_text.h"
#include "records/statistics.h"
#include "records/store.h"
#include "records/weak_keys.h"
#include "resources/ids.h"
#include "stats/heat_keyboard.h"

// ---------------------------------------------------------------------------
// 1. What the window shows, read from the records
// ---------------------------------------------------------------------------

namespace {

// The selections, in the order of the window's list: every run, then each
// step whose runs are recorded, by its short name, in the table's order; the
// Japanese course once for each input method, whose key speeds are not
// comparable.
struct run_group {
  // The text shown both in the window's list and in the first column of the steps table.
  QString name;
  int step;
  // Tells the input methods of the Japanese course apart; 0 for the entries that are not split by
  // method.
  int key_set;
};

// Rebuilt at each call, always in the same order, because an index into it is passed around in
// place of the group itself: the list's current index n means groups[n], and groups[n] fills row n
// - 1 of the steps table. Index 0 must stay the entry for every run, since the loops over single
// steps start at 1.
std::vector<run_group> run_groups() {
  std::vector<run_group> groups = {{QString::fromUtf8("すべての練習"), ALL_STEPS, 0}};
  for (const course_step& row : all_steps()) {
    if (!row.recorded) continue;
    if (row.id == JAPANESE_STEP) {
      for (input_mode mode : {input_mode::romaji, input_mode::kana})
        groups.push_back({QString::fromStdString(zv_sjis::sjis_to_utf8(japanese_course_name(mode))), row.id,
                          mode == input_mode::kana ? KEY_SET_KANA : KEY_SET_ROMAJI});
    } else {
      groups.push_back({QString::fromStdString(zv_sjis::sjis_to_utf8(step_short_name(row.id))), row.id, 0});
    }
  }
  return groups;
}

// Counts the entry for every run too, so the steps table has one row fewer than this.
int run_group_count() {
  return static_cast<int>(run_groups().size());
}

// The list entry for the "by run" chart, built in build(), states this number in its text, so the
// two have to change together.
constexpr int CHART_RUNS = 200;  // the runs a "by run" chart shows, the latest
constexpr int LISTED_CONFUSIONS = 10;
// Taken from the front of the LISTED_CONFUSIONS read for the list, so it has no effect beyond that
// number. It also scales the arrows' thickness, and the title of the confusions' box states it.
constexpr int ARROWS = 5;  // the most frequent confusions drawn on the keyboard
// The limit of each read: a side Shift makes a second read for the old code, so its text can name
// up to twice as many keys.
constexpr int HOVER_CONFUSIONS = 3;

// What one reload takes from the database, kept by the window so that changing the keyboard's
// colouring needs no new read. The steps run parallel to run_groups(), with an empty entry at
// index 0; all the lists are empty when there is no store.
struct shown_records {
  bool readable = false;
  QString problem;
  records_summary summary;
  std::vector<step_summary> steps;
  std::vector<progress_point> progress;
  std::vector<key_total> keys;
  std::vector<confusion_total> confusions;
};

run_selection selection_of(const run_group& g) {
  return {g.step, g.key_set};
}

// Kana a minute are what the Japanese course's levels count.
bool counts_kana(const run_group& g) {
  return g.step == JAPANESE_STEP;
}

// Only the progress, the keys and the confusions follow the chosen group; the summary and the
// table of steps are the same for any choice. The group must be a valid index into run_groups().
// Without a store the result stays at its defaults, which the window draws as no records.
shown_records read_records(const records_store* store, int group, bool by_day, long now) {
  shown_records r;
  if (store == nullptr) return r;
  r.readable = true;
  const std::vector<run_group> groups = run_groups();
  run_selection step = selection_of(groups[static_cast<std::size_t>(group)]);
  r.summary = read_summary(*store, now);
  // The table has a row for each step and none for every run together,
  // which the totals line above it gives.
  r.steps.emplace_back();
  // Starts at 1 because the empty entry just added already holds index 0, which keeps r.steps[i]
  // and groups[i] about the same step.
  for (std::size_t i = 1; i < groups.size(); ++i)
    r.steps.push_back(read_step_summary(*store, selection_of(groups[i])));
  // The limit of CHART_RUNS is passed for single runs only; the chart by day is read without one.
  r.progress = by_day ? read_day_progress(*store, step) : read_run_progress(*store, step, CHART_RUNS);
  r.keys = read_key_totals(*store, step);
  r.confusions = read_confusions(*store, step, LISTED_CONFUSIONS);
  return r;
}

// ---------------------------------------------------------------------------
// 2. Texts and colours
// ---------------------------------------------------------------------------

QString utf8(const char* text) {
  return QString::fromUtf8(text);
}

QString from_sjis(const std::string& text) {
  return QString::fromStdString(zv_sjis::sjis_to_utf8(text));
}

QString key_label(int vk) {
  return from_sjis(key_name(vk));
}

// Cuts down to whole minutes: 59,999 ms reads as 0 minutes, and 3,660,000 ms, which is 61 minutes,
// as 1 hour 1 minute.
QString duration_text(std::int64_t ms) {
  std::int64_t minutes = ms / 60000;
  if (minutes < 60) return utf8("%1分").arg(minutes);
  return utf8("%1時間%2分").arg(minutes / 60).arg(minutes % 60);
}

// The Japanese course's speeds in kana a minute, the others' in keys.
QString speed_text(bool kana, int kana_speed, int key_speed) {
  return kana ? utf8("%1字/分").arg(kana_speed) : utf8("%1打/分").arg(key_speed);
}

// Puts the last digit after the point: 32 becomes 3.2% and 1000 becomes 100.0%. The value is
// expected to be zero or more.
QString per_mille_text(std::int64_t per_mille) {
  return utf8("%1.%2%").arg(per_mille / 10).arg(per_mille % 10);
}

QString count_text(std::int64_t n) {
  // The Japanese locale groups the digits, so 1234 reads 1,234.
  return QLocale(QLocale::Japanese).toString(static_cast<qlonglong>(n));
}

// White for nothing to see, up to full colour at the top of the scale.
QColor blend(const QColor& full, double t) {
  // Mixes each channel in a straight line from 255 to the full colour's value. At t = 0.5 the miss
  // colour (214, 39, 40) gives (235, 147, 148), halves being rounded away from zero. A t outside 0
  // to 1 is held to the nearer end.
  t = std::clamp(t, 0.0, 1.0);
  auto mix = [t](int to) { return static_cast<int>(std::lround(255 + (to - 255) * t)); };
  return QColor(mix(full.red()), mix(full.green()), mix(full.blue()));
}

const QColor miss_colour(214, 39, 40);
const QColor time_colour(31, 96, 196);

// A COLORREF keeps red in its low byte, the reverse of Qt's packed colours, so colours pass
// through this function and from_colorref() and not through a plain copy of the number.
COLORREF colorref(const QColor& c) {
  return RGB(c.red(), c.green(), c.blue());
}

QColor from_colorref(COLORREF c) {
  return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF);
}

// Whole milliseconds, cut down: 1000 ms over 3 timed presses is 333. A key with no timed press
// gives 0, which would pass for the quickest key of all, so callers look at k.timed first.
std::int64_t mean_ms(const key_total& k) {
  return k.timed > 0 ? k.total_ms / k.timed : 0;
}

// The presses count the right ones only, so the tries are presses plus misses: 1,194 presses and
// 40 misses are 1,234 tries, and 40000 / 1234 gives 32, shown as 3.2%. A key never tried gives 0,
// the same as a key without a miss; practised() tells the two apart.
std::int64_t miss_per_mille(const key_total& k) {
  std::int64_t tries = k.presses + k.misses;
  return tries > 0 ? k.misses * 1000 / tries : 0;
}

// ---------------------------------------------------------------------------
// 3. The keyboard view
// ---------------------------------------------------------------------------

// The keys as the keyboard shows them: a Shift recorded before the two were
// told apart (code 16) counts for both Shift keys.
std::vector<key_total> shown_keys(std::vector<key_total> keys) {
  // The list is the function's own copy, so the caller's totals stay as recorded. With 10 presses
  // under code 16 and 5 under the left Shift, the result has 15 on the left and 10 on the right
  // and no code 16. A sum over the result therefore counts the old presses twice.
  auto either = std::find_if(keys.begin(), keys.end(), [](const key_total& k) { return k.vk == KEY_SHIFT; });
  if (either == keys.end()) return keys;
  // Copied out first, since erasing the entry ends the life of what the iterator points to.
  key_total old = *either;
  keys.erase(either);
  for (int side : {static_cast<int>(VK_LSHIFT), static_cast<int>(VK_RSHIFT)}) {
    auto at = std::find_if(keys.begin(), keys.end(), [side](const key_total& k) { return k.vk == side; });
    // A side without records of its own gets an empty entry, placed by code. The search for its
    // place relies on the list being in ascending order of code.
    if (at == keys.end())
      at = keys.insert(std::upper_bound(keys.begin(), keys.end(), side,
                                        [](int vk, const key_total& k) { return vk < k.vk; }),
                       key_total{side, 0, 0, 0, 0});
    at->presses += old.presses;
    at->misses += old.misses;
    at->timed += old.timed;
    at->total_ms += old.total_ms;
  }
  return keys;
}

}  // namespace

std::vector<std::string> statistics_selections() {
  std::vector<std::string> names;
  for (const run_group& g : run_groups()) names.push_back(g.name.toStdString());
  return names;
}

// Reads the store at each call. The key is given as the keyboard shows it, so each Shift is asked
// for by its side's code and has the old two-sided records added in.
std::string key_hover_text(const records_store& store, run_selection step, int vk) {
  std::vector<key_total> keys = shown_keys(read_key_totals(store, step));
  const key_total* k = nullptr;
  for (const key_total& t : keys) {
    if (t.vk == vk) k = &t;
  }
  QString name = key_label(vk);
  // A key without an entry and a key whose counts are both zero are told as not practised, which
  // also keeps a rate of 0% from being claimed for them.
  if (k == nullptr || k->presses + k->misses == 0)
    return utf8("%1：まだ練習していません").arg(name).toStdString();
  // All four texts go in through one arg() call, which fills the places in a single pass, so a
  // percent sign inside an inserted text is never taken for another place marker.
  QString text = utf8("%1：%2回 ミス%3回（%4）")
                     .arg(name, count_text(k->presses + k->misses), count_text(k->misses),
                          per_mille_text(miss_per_mille(*k)));
  if (k->timed > 0) text += utf8("\n平均 %1ミリ秒").arg(mean_ms(*k));
  QStringList instead;
  std::vector<confusion_total> pairs = read_confusions(store, step, HOVER_CONFUSIONS, vk);
  if (is_side_shift(vk)) {
    // The old code's confusions are split where its presses are not: each one goes to the single
    // side that the other hand would hold for the key pressed. They follow the side's own
    // confusions and the joined list is not sorted again by count.
    for (const confusion_total& c : read_confusions(store, step, HOVER_CONFUSIONS, KEY_SHIFT))
      if (shift_of_other_hand(c.pressed) == vk) pairs.push_back(c);
  }
  for (const confusion_total& c : pairs) {
    instead << utf8("%1 %2回").arg(key_label(c.pressed), count_text(c.count));
  }
  if (!instead.isEmpty()) text += utf8("\n代わりに押したキー：") + instead.join(utf8("、"));
  return text.toStdString();
}

namespace {

enum class key_measure { misses, time };

// The scale of the heat map: what white and full colour stand for.
struct heat_scale {
  // Per mille for the miss rate and milliseconds for the key time. The two fields are equal only
  // before scale_of() has filled them.
  std::int64_t low = 0, high = 0;
};

// Finds the lowest and highest value among the keys. The high end always comes out above the low
// one, which heat_map_tints() needs because it divides by the difference.
heat_scale scale_of(const std::vector<key_total>& keys, key_measure measure) {
  heat_scale s;
  bool first = true;
  for (const key_total& k : keys) {
    std::int64_t v = measure == key_measure::misses ? miss_per_mille(k) : mean_ms(k);
    // An untimed key has a mean of 0 and would drag the low end of the time scale down to it.
    if (measure == key_measure::time && k.timed == 0) continue;
    if (first) s.low = s.high = v;
    s.low = std::min(s.low, v);
    s.high = std::max(s.high, v);
    first = false;
  }
  // Miss rates start at none; a scale of under a tenth would make a rare
  // slip look alarming.
  if (measure == key_measure::misses) {
    s.low = 0;
    // 100 per mille is the tenth. With a worst key at 40 the scale still runs from 0 to 100; with
    // a worst key at 250 it runs to 250.
    s.high = std::max<std::int64_t>(s.high, 100);
  }
  // Reached by the time scale when no key is timed, giving 0 to 1, or when all means are equal: a
  // single key of 210 ms gives 210 to 211 and is painted white.
  if (s.high <= s.low) s.high = s.low + 1;
  return s;
}

// Decides whether a key gets a colour or the grey of an unpractised one. A key that was typed but
// never timed has a colour in the miss view and none in the time view.
bool practised(const key_total& k, key_measure measure) {
  return measure == key_measure::time ? k.timed > 0 : k.presses + k.misses > 0;
}

}  // namespace

// Works out its scale from the keys it is given. The legend shows the same scale only because the
// keyboard view passes the same list to scale_of(), so the two calls must keep taking the same
// keys.
void heat_map_tints(const std::vector<key_total>& keys, bool key_time, COLORREF tints[256]) {
  key_measure measure = key_time ? key_measure::time : key_measure::misses;
  heat_scale scale = scale_of(keys, measure);
  // All 256 codes start as unpractised, so a code missing from the list is hatched and no entry is
  // left unset.
  std::fill(tints, tints + 256, UNPRACTISED_TINT);
  for (const key_total& k : keys) {
    if (!practised(k, measure)) continue;
    std::int64_t v = measure == key_measure::misses ? miss_per_mille(k) : mean_ms(k);
    // From 0 at the white end to 1 at full colour: 50 per mille on a scale of 0 to 100 is 0.5, and
    // 200 ms on a scale of 150 to 350 is 0.25.
    double t = double(v - scale.low) / double(scale.high - scale.low);
    tints[k.vk & 0xFF] = colorref(blend(measure == key_measure::misses ? miss_colour : time_colour, t));
  }
}

namespace {

// Used for the keys and for the legend's swatch, so that both show the same pattern.
constexpr int HATCH_SPACING = 6;
constexpr std::uint32_t HATCH_LINE = 0xA0A0A0;

// A COLORREF (0x00BBGGRR) as the picture's 0x00RRGGBB.
std::uint32_t rgb_of(COLORREF c) {
  // Swaps the outer bytes and leaves green in place: 0x00112233 becomes 0x00332211.
  return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
}

// Shows the tinted keyboard and answers which key is under a point. The drawing is costly, so it
// is kept as an image and made again only when the records, the measure or the widget's size
// change. Next to the image it keeps the key code under each pixel; the mouse handlers look keys
// up there instead of computing with key rectangles. Points on the picture and points on the
// widget differ by origin_, which has to be subtracted before a lookup.
class keyboard_view : public QWidget {
 public:
  keyboard_view() {
    // Without tracking, move events would come only while a button is held and hovering would show
    // nothing.
    setMouseTracking(true);
    setMinimumSize(300, 150);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  }

  // Takes over new records or a new measure without drawing: it marks the image as stale and asks
  // for a paint, and paintEvent() does the work. The store is only borrowed and must outlive its
  // use here, as hovering reads from it later.
  void show_keys(const std::vector<key_total>& keys, const std::vector<confusion_total>& confusions,
                 key_measure measure, const records_store* store, run_selection step) {
    // The scale, the tints and the hover text all work on the joined Shift records; taking the raw
    // list for one of them would make the colours and the figures disagree.
    keys_ = shown_keys(keys);
    confusions_ = confusions;
    measure_ = measure;
    store_ = store;
    step_ = step;
    scale_ = scale_of(keys_, measure_);
    // A default QSize is invalid and equals no widget's size, so the next paint draws the keyboard
    // anew even when the size has not changed.
    drawn_for_ = QSize();
    // Forgets the hovered key so that the next move fetches its text from the new records, even
    // over the same key.
    hovered_ = NO_KEY_HERE;
    update();
  }
  heat_scale scale() const { return scale_; }
  key_measure measure() const { return measure_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // Covers both a resize and new records; a repaint for any other reason reuses the image.
    if (drawn_for_ != size()) redraw();
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.drawImage(origin_, image_);
    // The arrows are painted over the image and are not part of it, so they do not disturb the
    // lookup of keys beneath them.
    draw_arrows(painter);
  }

  // A key's menu, and a double-click on it, start the weak-key drill on that
  // key and its neighbours.
  void contextMenuEvent(QContextMenuEvent* event) override {
    int vk = key_at(event->pos() - origin_);
    if (vk == NO_KEY_HERE) return;
    QMenu menu(this);
    QAction* practise = menu.addAction(utf8("%1 とそのまわりのキーを練習").arg(key_label(vk)));
    // The entry stays in the menu but greyed while the drill is not open or when the key is not
    // one it can train.
    practise->setEnabled(can_practise(vk));
    // exec() waits for the choice and returns null when the menu is dismissed, which matches no
    // action, so nothing starts then.
    if (menu.exec(event->globalPos()) == practise) practise_weak_keys(vk);
  }

  void mouseDoubleClickEvent(QMouseEvent* event) override {
    int vk = key_at(event->position().toPoint() - origin_);
    if (vk != NO_KEY_HERE && can_practise(vk)) practise_weak_keys(vk);
  }

  void mouseMoveEvent(QMouseEvent* event) override {
    QPoint at = event->position().toPoint() - origin_;
    int vk = key_at(at);
    if (vk == NO_KEY_HERE) {
      hovered_ = NO_KEY_HERE;
      QToolTip::hideText();
      return;
    }
    // Building the text reads the database, so it is done when the pointer enters another key and
    // not at each move within one.
    if (vk != hovered_) hover_ = hover_text(vk);
    hovered_ = vk;
    QToolTip::showText(event->globalPosition().toPoint(), hover_, this);
  }

 private:
  // The keyboard at the widget's size, tinted, and where each key's centre is.
  void redraw() {
    // Rebuilds all that depends on the size or the records, in an order that matters: the picture
    // first, then the image copied from it, the hatching on that image, and the origin and arrows
    // from the picture's final size. The size is noted last, which marks the result as current.
    COLORREF tints[256];
    heat_map_tints(keys_, measure_ == key_measure::time, tints);
    // The picture is fifteen key widths plus one pixel, so asking for two pixels less than the
    // widget keeps its outline inside. The floor of 150 x 50 keeps the keys from shrinking to
    // nothing in a tiny widget: it gives a key width of min(150 / 15, 50 * 37 / 200), which is 9.
    picture_ = draw_tinted_keyboard(std::max(width() - 2, 150), std::max(height() - 2, 50), tints);
    image_ = QImage(picture_.width, picture_.height, QImage::Format_RGB32);
    for (int y = 0; y < picture_.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
      // The picture leaves its top byte at zero, while the 32-bit image format wants it to be
      // 0xFF.
      for (int x = 0; x < picture_.width; ++x) row[x] = 0xFF000000u | picture_.pixels[y * picture_.width + x];
    }
    hatch_unpractised(tints);
    // Centres the picture; the keys keep their proportions, so there is usually room left over in
    // one direction.
    origin_ = QPoint((width() - picture_.width) / 2, (height() - picture_.height) / 2);
    arrows_ = confusion_arrows(picture_, confusions_, ARROWS);
    drawn_for_ = size();
  }

  // Keys never practised are hatched over their grey, so that they stand
  // apart from keys typed without a miss.
  void hatch_unpractised(const COLORREF tints[256]) {
    const std::uint32_t fill = rgb_of(UNPRACTISED_TINT);
    for (int y = 0; y < picture_.height; ++y) {
      auto* row = reinterpret_cast<std::uint32_t*>(image_.scanLine(y));
      for (int x = 0; x < picture_.width; ++x) {
        int vk = picture_.keys[y * picture_.width + x];
        // The colour is compared as well as the key, so the hatching touches the grey face alone
        // and leaves legends and outlines readable. As x + y is taken over the whole picture, the
        // diagonal lines run on from one key to the next.
        if (vk != NO_KEY_HERE && tints[vk] == UNPRACTISED_TINT && (row[x] & 0xFFFFFF) == fill &&
            (x + y) % HATCH_SPACING == 0)
          row[x] = 0xFF000000u | HATCH_LINE;
      }
    }
  }

  // Takes a point in the picture's pixels, not the widget's. Before the first drawing the picture
  // is 0 x 0, so every point is outside and gives NO_KEY_HERE.
  int key_at(QPoint p) const {
    if (p.x() < 0 || p.y() < 0 || p.x() >= picture_.width || p.y() >= picture_.height) return NO_KEY_HERE;
    return picture_.keys[p.y() * picture_.width + p.x()];
  }

  // The most frequent confusions, from the key asked to the key pressed.
  void draw_arrows(QPainter& painter) {
    painter.setRenderHint(QPainter::Antialiasing);
    int drawn = 0;
    for (const key_arrow& a : arrows_) {
      QLineF line(QPointF(a.from_x, a.from_y) + origin_, QPointF(a.to_x, a.to_y) + origin_);
      // Each end is drawn back by a quarter of the length, at most 8 pixels, so that the arrow
      // does not cover both legends. A line of 100 keeps 84 in the middle and one of 20 keeps 10.
      // confusion_arrows() has already left out pairs whose ends are the same key.
      double shorten = std::min(line.length() * 0.25, 8.0);
      line = QLineF(line.pointAt(shorten / line.length()), line.pointAt(1 - shorten / line.length()));
      // The arrows come most frequent first, and the thickness falls with the rank: 4.0 for the
      // first, then 3.6, down to 2.4 for the fifth.
      double thickness = 2.0 + 2.0 * (ARROWS - drawn) / ARROWS;
      painter.setPen(QPen(QColor(90, 20, 120, 200), thickness, Qt::SolidLine, Qt::RoundCap));
      painter.drawLine(line);
      // The line reversed, from the tip to the tail. Turning it 28 degrees to either side gives
      // the two back corners of the head, whose length grows with the thickness, from 8.8 pixels
      // at the thinnest to 12 at the thickest.
      QLineF back(line.p2(), line.p1());
      QLineF wing1 = back, wing2 = back;
      wing1.setLength(4 + 2 * thickness);
      wing2.setLength(4 + 2 * thickness);
      wing1.setAngle(back.angle() + 28);
      wing2.setAngle(back.angle() - 28);
      QPainterPath head;
      head.moveTo(line.p2());
      head.lineTo(wing1.p2());
      head.lineTo(wing2.p2());
      head.closeSubpath();
      painter.fillPath(head, QColor(90, 20, 120, 220));
      drawn += 1;
    }
  }

  // The menu and the double-click share this test, so neither offers a key that the other refuses.
  static bool can_practise(int vk) { return weak_drill_open() && is_weak_drill_key(vk); }

 public:
  // Where the key's middle is on the widget, for a double-click of the
  // tests; false when it is not on the keyboard.
  bool centre_of(int vk, QPoint* at) {
    // It may be called before the widget has ever been painted, when there are no pixels to look
    // through yet.
    if (drawn_for_ != size()) redraw();
    long sx = 0, sy = 0, n = 0;
    for (int y = 0; y < picture_.height; ++y) {
      for (int x = 0; x < picture_.width; ++x) {
        // The centre is the mean of the pixels that carry the key's code, the same way the arrows
        // find their ends, moved by the origin into the widget's coordinates.
        if (picture_.keys[y * picture_.width + x] != vk) continue;
        sx += x;
        sy += y;
        n += 1;
      }
    }
    if (n == 0) return false;
    *at = origin_ + QPoint(static_cast<int>(sx / n), static_cast<int>(sy / n));
    return true;
  }

 private:
  QString hover_text(int vk) const {
    // Without a store there are no figures to tell, so the text is the key's name alone.
    if (store_ == nullptr) return key_label(vk);
    return QString::fromStdString(key_hover_text(*store_, step_, vk));
  }

  std::vector<key_total> keys_;
  std::vector<confusion_total> confusions_;
  key_measure measure_ = key_measure::misses;
  // Borrowed from the window, which replaces it at each reload and hands over the new one through
  // show_keys().
  const records_store* store_ = nullptr;
  run_selection step_;
  heat_scale scale_;
  keyboard_picture picture_;
  QImage image_;
  // Where the picture's top left corner stands on the widget.
  QPoint origin_;
  // The widget's size when the image was made; an invalid size means that the image is stale.
  QSize drawn_for_;
  // In the picture's pixels, so the origin is added when they are drawn.
  std::vector<key_arrow> arrows_;
  int hovered_ = NO_KEY_HERE;
  QString hover_;
};

// ---------------------------------------------------------------------------
// 4. The legend bar
// ---------------------------------------------------------------------------

// The colour scale with its two ends, what it measures under it, and under
// that the hatched grey of the keys never practised: three lines, narrow
// enough to stand beside the keyboard. Its minimum is what its texts take,
// so none is cut.
class legend_bar : public QWidget {
 public:
  // The fixed height follows the size hint, which is exactly three lines of text with their gaps.
  legend_bar() { setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed); }
  void show_scale(heat_scale scale, key_measure measure) {
    scale_ = scale;
    measure_ = measure;
    // The numbers at the two ends change with the scale and so does the room they need; the layout
    // asks for the new minimum only when told.
    updateGeometry();
    update();
  }
  QSize minimumSizeHint() const override {
    QFontMetrics fm = fontMetrics();
    // The widest of the three lines decides. The first line counts at least MIN_BAR pixels of
    // colour between its numbers.
    int width = std::max({ends_width() + MIN_BAR, fm.horizontalAdvance(title()), note_width()});
    // The lines start at 2, 4 + line and 6 + 2 * line in paintEvent(), so the last one ends at 6 +
    // 3 * line and 2 pixels stay free below. These offsets and this sum have to change together.
    return QSize(width, 3 * fm.height() + 8);
  }
  QSize sizeHint() const override { return minimumSizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QFontMetrics fm = fontMetrics();
    const int line = fm.height();
    const int low_width = fm.horizontalAdvance(label(scale_.low));
    const int high_width = fm.horizontalAdvance(label(scale_.high));
    QRect bar(low_width + GAP, 2 + (line - BAR_HEIGHT) / 2, 0, BAR_HEIGHT);
    // A QRect's right edge is its last pixel, hence the 1 taken off. The upper number then starts
    // at right + 1 + GAP, which is exactly its own width from the widget's edge.
    bar.setRight(width() - high_width - GAP - 1);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    QColor full = measure_ == key_measure::misses ? miss_colour : time_colour;
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, full);
    painter.fillRect(bar, gradient);
    painter.setPen(QColor(120, 120, 120));
    // An outline drawn with a one-pixel pen reaches one pixel beyond the rectangle to the right
    // and below, so it is drawn one smaller to stay on the bar.
    painter.drawRect(bar.adjusted(0, 0, -1, -1));
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(0, 2, low_width, line), Qt::AlignLeft | Qt::AlignVCenter, label(scale_.low));
    painter.drawText(QRect(bar.right() + 1 + GAP, 2, high_width, line), Qt::AlignLeft | Qt::AlignVCenter,
                     label(scale_.high));
    painter.drawText(QRect(0, 4 + line, width(), line), Qt::AlignHCenter | Qt::AlignTop, title());
    // The swatch, hatched as the keys are.
    const int note_top = 6 + 2 * line;
    QRect swatch(0, note_top + (line - BAR_HEIGHT) / 2, SWATCH, BAR_HEIGHT);
    QImage hatched(swatch.size(), QImage::Format_RGB32);
    for (int y = 0; y < hatched.height(); ++y)
      for (int x = 0; x < hatched.width(); ++x)
        hatched.setPixel(
            x, y, 0xFF000000u | ((x + y) % HATCH_SPACING == 0 ? HATCH_LINE : rgb_of(UNPRACTISED_TINT)));
    painter.drawImage(swatch.topLeft(), hatched);
    painter.setPen(QColor(120, 120, 120));
    painter.drawRect(swatch.adjusted(0, 0, -1, -1));
    painter.setPen(palette().windowText().color());
    painter.drawText(QRect(swatch.right() + 1 + GAP, note_top, width() - swatch.right() - 1 - GAP, line),
                     Qt::AlignLeft | Qt::AlignVCenter, unpractised_text());
  }

 private:
  static constexpr int GAP = 6, MIN_BAR = 60, BAR_HEIGHT = 12, SWATCH = 18;
  QString label(std::int64_t v) const {
    return measure_ == key_measure::misses ? per_mille_text(v) : utf8("%1ミリ秒").arg(v);
  }
  QString title() const { return measure_ == key_measure::misses ? utf8("ミス率") : utf8("平均の打鍵時間"); }
  QString unpractised_text() const {
    // The time view has a note of its own because a key can have been typed there and still have
    // no timed press.
    return measure_ == key_measure::misses ? utf8("まだ練習していません") : utf8("時間の記録がありません");
  }
  int ends_width() const {
    return fontMetrics().horizontalAdvance(label(scale_.low)) +
           fontMetrics().horizontalAdvance(label(scale_.high)) + 2 * GAP;
  }
  // The swatch, the gap and the text as paintEvent() sets them out, with two pixels to spare.
  int note_width() const { return SWATCH + GAP + fontMetrics().horizontalAdvance(unpractised_text()) + 2; }
  heat_scale scale_;
  key_measure measure_ = key_measure::misses;
};

// ---------------------------------------------------------------------------
// 5. The charts
// ---------------------------------------------------------------------------

// What a chart takes around its plot (margins, axis labels), and between
// two category labels, in pixels.
constexpr int CHART_FRAME = 64;
constexpr int FINGER_LABEL_GAP = 6;

// The view takes the chart over and deletes it; the view itself belongs to whichever layout's
// widget it is put in.
QChartView* new_chart_view(const QString& title) {
  auto* chart = new QChart();
  chart->setTitle(title);
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  chart->setBackgroundRoundness(0);
  auto* view = new QChartView(chart);
  view->setRenderHint(QPainter::Antialiasing);
  view->setMinimumSize(260, 160);
  return view;
}

// Used before each drawing, since a chart would otherwise collect the lines and axes of every
// reload. Removing the series also deletes them, but removeAxis() hands the axis back to the
// caller, so it is deleted here.
void clear_chart(QChart* chart) {
  chart->removeAllSeries();
  for (QAbstractAxis* axis : chart->axes()) {
    chart->removeAxis(axis);
    delete axis;
  }
}

// What a progress chart draws.
enum class progress_value { key_speed, kana_speed, accuracy };

// The step between labelled ticks (1, 2, 5, 10, 20, 50, ...) so that at most
// `labels` stand over `span` whole units.
int tick_step(int span, int labels) {
  // Takes the first step in the series for which span / step, cut down, is below the number of
  // labels. For a span of 23 and 6 labels, steps 1 and 2 give 23 and 11, and 5 gives 4, so the
  // answer is 5. The number of labels must be positive, or the loop finds no step.
  for (int step = 1;; step *= 10) {
    for (int m : {1, 2, 5}) {
      if (span / (step * m) < labels) return step * m;
    }
  }
}

constexpr int DAY_LABELS = 5;
constexpr int RUN_LABELS = 6;

// Whole days, each point on its day's label: the days from the first one,
// labelled by date.
QAbstractAxis* day_axis(const QDate& first, int last_day) {
  auto* days = new QCategoryAxis();
  // By default a category's label stands in the middle of its range; here it has to stand at the
  // day itself, under the point.
  days->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
  // Each label closes a range that starts where the one before ended, so the first must begin
  // below day 0 for day 0 to be a label.
  days->setStartValue(-1);
  // The year is written only when the days shown reach into more than one year.
  bool one_year = first.year() == first.addDays(last_day).year();
  // The days are counted with the first one: last_day 29 is 30 days, the step is 10, and days 0,
  // 10 and 20 are labelled.
  int step = tick_step(last_day + 1, DAY_LABELS);
  for (int d = 0; d <= last_day; d += step)
    days->append(first.addDays(d).toString(one_year ? "M/d" : "yyyy/M/d"), d);
  // Half a day of room on both sides keeps the end points off the frame and gives a single day a
  // range with some width.
  days->setRange(-0.5, last_day + 0.5);
  return days;
}

// Whole run numbers, from the first run shown.
QAbstractAxis* run_axis(int runs) {
  auto* axis = new QValueAxis();
  axis->setLabelFormat("%d");
  axis->setTitleText(utf8("回"));
  // Ticks counted from 0 fall on multiples of the step although the axis starts at 0.5: 200 runs
  // have a step of 50 and ticks at 50, 100, 150 and 200.
  axis->setTickType(QValueAxis::TicksDynamic);
  axis->setTickAnchor(0);
  axis->setTickInterval(tick_step(runs, RUN_LABELS));
  axis->setRange(0.5, runs + 0.5);
  return axis;
}

// Speeds from 0 to a round figure above the fastest; accuracies from 0 to
// 100%, never past it.
QValueAxis* value_axis(progress_value value, double high) {
  auto* axis = new QValueAxis();
  axis->setLabelFormat("%d");
  if (value == progress_value::accuracy) {
    axis->setRange(0, 100);
    // Six ticks divide 0 to 100 into steps of 20.
    axis->setTickCount(6);
  } else {
    int step = tick_step(static_cast<int>(high * 1.1) + 1, 5);
    // A tenth is added above the fastest and the top goes up to the next whole step. For 230 the
    // raised value is 253, the step 100 and the top 300. When all speeds are 0 the step and the
    // top are both 1, so the range is never empty.
    axis->setRange(0, std::max(1, (static_cast<int>(high * 1.1) / step + 1)) * step);
    axis->setTickType(QValueAxis::TicksDynamic);
    axis->setTickAnchor(0);
    axis->setTickInterval(step);
  }
  return axis;
}

double value_of(const progress_point& p, progress_value value) {
  switch (value) {
    case progress_value::key_speed:
      return p.speed;
    case progress_value::kana_speed:
      return p.kana_speed;
    default:
      // Accuracies are recorded per mille: 965 is drawn as 96.5.
      return std::min(100.0, p.accuracy / 10.0);
  }
}

// One line over time: by run the runs are numbered from the first shown,
// by day the days are whole days from the first. Nothing to draw says so.
void show_progress(QChart* chart, QLabel* empty, const std::vector<progress_point>& points, bool by_day,
                   progress_value value, const QColor& colour) {
  // The old line goes before the check for an empty list, so a choice without records shows the
  // note over a blank chart and not over the previous line.
  clear_chart(chart);
  std::vector<QPointF> line_points;
  // The points must come oldest first, as the days are counted from the date of the first one.
  // Dates are in local time.
  QDate first = points.empty() ? QDate() : QDateTime::fromSecsSinceEpoch(points[0].time).date();
  int last_x = 0;
  double high = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    int x = by_day ? static_cast<int>(first.daysTo(QDateTime::fromSecsSinceEpoch(points[i].time).date()))
                   : static_cast<int>(i + 1);
    // Done before a run without a kana speed is skipped: such a run keeps its number and its place
    // on the axis, so the speed and accuracy charts cover the same range.
    last_x = std::max(last_x, x);
    if (value == progress_value::kana_speed && points[i].kana_speed == NO_KANA_SPEED) continue;
    line_points.emplace_back(x, value_of(points[i], value));
    high = std::max(high, line_points.back().y());
  }
  empty->setVisible(line_points.empty());
  if (line_points.empty()) return;
  auto* line = new QLineSeries();
  line->setPen(QPen(colour, 2));
  for (const QPointF& p : line_points) line->append(p);
  // The series has to be in the chart before its axes are attached, and each axis has to be added
  // to the chart before it is attached to the series.
  chart->addSeries(line);
  QAbstractAxis* x_axis = by_day ? day_axis(first, last_x) : run_axis(last_x);
  chart->addAxis(x_axis, Qt::AlignBottom);
  line->attachAxis(x_axis);
  QValueAxis* y_axis = value_axis(value, high);
  chart->addAxis(y_axis, Qt::AlignLeft);
  line->attachAxis(y_axis);
  // A line through one point has no length and would show nothing, so the point itself is drawn.
  if (line_points.size() == 1) line->setPointsVisible(true);
}

// The key table leaves Space without a finger (the finger map colours it
// for none); the thumbs press it. Each Shift is its side's little finger.
constexpr int THUMB = 5;
// In the numbering of the key table, in which finger_columns gives 1 to 4 to the left hand and 6
// to 9 to the right.
constexpr int LEFT_LITTLE = 4, RIGHT_LITTLE = 9;
// Space and the side Shifts are decided here, before the key table is asked. A result outside 0 to
// 9 means no finger, and show_fingers() leaves such a key out.
int finger_of(int vk) {
  if (vk == static_cast<int>(VK_LSHIFT)) return LEFT_LITTLE;
  if (vk == static_cast<int>(VK_RSHIFT)) return RIGHT_LITTLE;
  return vk == KEY_SPACE ? THUMB : key_of(vk).finger;
}

// The fingers from the left little finger to the right one, the thumbs in
// the middle.
struct finger_column {
  int finger;
  const char* name;
};
// The order here is the order of the bars from left to right, and the names also set the chart's
// smallest width in build().
constexpr finger_column finger_columns[] = {
    {4, "左小"}, {3, "左薬"}, {2, "左中"}, {1, "左人"}, {THUMB, "親指"},
    {6, "右人"}, {7, "右中"}, {8, "右薬"}, {9, "右小"},
};
// Used for every finger that the finger map has no colour for.
const QColor thumb_colour(160, 160, 160);

QColor colour_of_finger(int finger) {
  for (const finger_colour& f : finger_colours) {
    if (f.finger == finger) return from_colorref(f.colour);
  }
  return thumb_colour;
}

// Each finger a bar of its own colour: one stacked set per finger, with its
// value in its own column only.
void show_fingers(QChart* chart, QLabel* empty, const std::vector<key_total>& keys) {
  clear_chart(chart);
  bool any =
      std::any_of(keys.begin(), keys.end(), [](const key_total& k) { return k.presses + k.misses > 0; });
  empty->setVisible(!any);
  if (!any) return;
  // Presses and misses are added up per finger before dividing, so a key typed often weighs more
  // than a rare one; the mean of the keys' own rates would be a different figure.
  std::int64_t presses[10] = {}, misses[10] = {};
  for (const key_total& k : keys) {
    int finger = finger_of(k.vk);
    if (finger < 0 || finger > 9) continue;
    presses[finger] += k.presses;
    misses[finger] += k.misses;
  }
  // In a stacked series the zeros of the other sets add no height, so each bar stands at full
  // width in its own column. Sets placed side by side would split every column into nine thin
  // bars.
  auto* bars = new QStackedBarSeries();
  QStringList names;
  constexpr int columns = sizeof(finger_columns) / sizeof(finger_columns[0]);
  for (int i = 0; i < columns; ++i) {
    int f = finger_columns[i].finger;
    names << utf8(finger_columns[i].name);
    auto* set = new QBarSet(utf8(finger_columns[i].name));
    std::int64_t tries = presses[f] + misses[f];
    // 95 presses and 5 misses give 95.0. A finger without a try gives 0 and leaves its column
    // empty.
    double accuracy = tries > 0 ? 100.0 * presses[f] / tries : 0;
    for (int j = 0; j < columns; ++j) set->append(j == i ? accuracy : 0);
    set->setColor(colour_of_finger(f));
    set->setBorderColor(colour_of_finger(f).darker(130));
    bars->append(set);
  }
  bars->setBarWidth(0.7);
  chart->addSeries(bars);
  auto* x_axis = new QBarCategoryAxis();
  x_axis->append(names);
  // Names may not be shortened; build() makes the chart wide enough for all of them side by side.
  x_axis->setTruncateLabels(false);
  chart->addAxis(x_axis, Qt::AlignBottom);
  bars->attachAxis(x_axis);
  auto* y_axis = new QValueAxis();
  y_axis->setLabelFormat("%d%%");
  y_axis->setRange(0, 100);
  y_axis->setTickCount(6);
  chart->addAxis(y_axis, Qt::AlignLeft);
  bars->attachAxis(y_axis);
}

// ---------------------------------------------------------------------------
// 6. The window
// ---------------------------------------------------------------------------

QFont window_font() {
  // Starts from the application's font to keep its size, and names the families to try in order,
  // the application's own last.
  QFont font = QApplication::font();
  font.setFamilies({"IPAPGothic", "IPAGothic", "Noto Sans CJK JP", font.family()});
  return font;
}

QTableWidgetItem* cell(const QString& text, bool right = true) {
  auto* item = new QTableWidgetItem(text);
  item->setTextAlignment((right ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
  // Enabled and nothing else, so a cell can be neither selected nor edited. The table takes the
  // item over and deletes the one it replaces.
  item->setFlags(Qt::ItemIsEnabled);
  return item;
}

// What a column needs: its header, and the widest of its cells with the
// item's margins.
int column_need(const QTableWidget* table, int column) {
  // The single measure of a column's width: the columns are laid out by it, the table's minimum
  // width is added up from it, and table_faults() checks against it.
  int need = table->horizontalHeader()->sectionSizeHint(column);
  QFontMetrics fm(table->font());
  // The style's text margin plus one pixel on each side, with four pixels to spare.
  const int margin = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1) + 4;
  for (int row = 0; row < table->rowCount(); ++row) {
    if (const QTableWidgetItem* item = table->item(row, column))
      need = std::max(need, fm.horizontalAdvance(item->text()) + margin);
  }
  return need;
}

// The table no narrower than its columns need, and a scroll bar's room
// when its rows may not all fit.
// Each column as wide as it needs and the room left shared out evenly.
void spread_columns(QTableWidget* table) {
  const int columns = table->columnCount();
  if (columns == 0) return;
  std::vector<int> need(static_cast<std::size_t>(columns));
  int total = 0;
  for (int i = 0; i < columns; ++i) total += need[static_cast<std::size_t>(i)] = column_need(table, i);
  // When the table is narrower than its columns need, nothing is shared out and the columns keep
  // their needed widths. Otherwise the remainder goes to the first columns one pixel each: 10
  // pixels over 3 columns are shared as 4, 3 and 3.
  int extra = std::max(0, table->viewport()->width() - total);
  for (int i = 0; i < columns; ++i)
    table->horizontalHeader()->resizeSection(
        i, need[static_cast<std::size_t>(i)] + extra / columns + (i < extra % columns ? 1 : 0));
}

// Spreads a table's columns again whenever it is resized.
class column_spreader : public QObject {
 public:
  // Made a child of the table, so it lives and is deleted with it and nobody has to keep the
  // pointer.
  explicit column_spreader(QTableWidget* table) : QObject(table), table_(table) {
    // The viewport is watched and not the table, because its width is what the columns share,
    // without the frame and the scroll bar.
    table->viewport()->installEventFilter(this);
  }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Resize) spread_columns(table_);
    // The event is only observed; true would keep the viewport from handling its own resize.
    return false;
  }

 private:
  QTableWidget* table_;
};

// To be called after the cells have been filled, since it measures their texts. The columns are
// spread here as well, because new texts alone cause no resize event.
void fit_width(QTableWidget* table, bool scrolls) {
  int width = 0;
  for (int i = 0; i < table->columnCount(); ++i) width += column_need(table, i);
  if (scrolls) width += table->verticalScrollBar()->sizeHint().width();
  table->setMinimumWidth(width + 2 * table->frameWidth());
  spread_columns(table);
}

QTableWidget* new_table(const QStringList& headers) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->setFocusPolicy(Qt::NoFocus);
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  // Every column as wide as its header and cells, and the room left shared
  // out: no text is ever cut (fit_width keeps the table that wide).
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  table->horizontalHeader()->setStretchLastSection(false);
  new column_spreader(table);
  table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // One line of text and six pixels; build() multiplies this height to fix the height of the steps
  // table.
  table->verticalHeader()->setDefaultSectionSize(table->fontMetrics().height() + 6);
  return table;
}

// A chart with a note over its middle, shown when it has nothing to draw.
constexpr const char* NOTE_NAME = "no-records-note";
// The chart and the note share one cell of the grid, with the note added last and so on top. The
// note is handed back through the pointer because the drawing functions show or hide it, and its
// object name lets the layout check recognise it.
QWidget* with_note(QChartView* chart, QLabel** note) {
  auto* holder = new QWidget();
  auto* grid = new QGridLayout(holder);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->addWidget(chart, 0, 0);
  *note = new QLabel(utf8("まだ記録がありません"));
  (*note)->setObjectName(NOTE_NAME);
  (*note)->setStyleSheet("color: #606060");
  grid->addWidget(*note, 0, 0, Qt::AlignCenter);
  return holder;
}

QGroupBox* group(const QString& title, QLayout* inside) {
  auto* box = new QGroupBox(title);
  box->setLayout(inside);
  return box;
}

// Declared ahead because closeEvent() needs it and its definition stands with the window's other
// placing code.
void keep_place(const QWidget& window);

// The window's widgets are built once; after that, data flows one way. reload() opens the store
// and reads everything for the two lists' current choices, show_records() fills the labels, tables
// and charts, and show_keys() passes the keys on to the keyboard and the legend. A change of
// selection or scale runs all of it again, a change of the colouring only the last part.
class records_window : public QWidget {
 public:
  records_window(const std::string& db_path, long now) : db_path_(db_path), now_(now) {
    setWindowTitle(utf8("成績 ― ゾルヴァンタ"));
    // Set before build(), which measures texts in this font to find the finger chart's smallest
    // width.
    setFont(window_font());
    build();
    reload();
  }

  // The window only reads the records: a file it may not write (or in a
  // folder it may not write) is shown as well, and none yet is no records,
  // with nothing made in its place.
  void reload() {
    store_error error = store_error::none;
    std::string detail;
    // The keyboard still holds the old store's address until show_records() ends in show_keys(),
    // so nothing in between may let it handle events.
    store_.reset();
    // A missing file is not opened at all, so the error stays none and the window shows empty
    // charts without a message.
    if (::access(db_path_.c_str(), F_OK) == 0)
      store_ = records_store::open_to_read(db_path_, &error, &detail);
    const bool failed = error != store_error::none;
    if (failed) problem_->setText(utf8("記録を読めません：") + QString::fromStdString(detail));
    problem_->setVisible(failed);
    // Also run without a store, so that figures from an earlier read do not stay in the totals and
    // charts.
    show_records(read_records(store_.get(), selection_->currentIndex(), scale_->currentIndex() == 1, now_));
  }
  // Changes only what counts as today; the figures follow at the next reload().
  void set_now(long now) { now_ = now; }

 protected:
  // Closing hides the window and does not delete it, so open_window() still points to it and the
  // next opening shows the same one. The place is saved while the window still has it.
  void closeEvent(QCloseEvent* event) override {
    keep_place(*this);
    QWidget::closeEvent(event);
  }
  // F1 opens the help, as it does over the tutor's window: whichever part
  // of the window has the keyboard leaves the key to it.
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() != Qt::Key_F1 || event->modifiers() != Qt::NoModifier) {
      QWidget::keyPressEvent(event);
      return;
    }
    // Posted, not sent: the tutor handles the command from its own message loop, after this key
    // event has ended.
    if (main_window != nullptr) PostMessage(main_window, WM_COMMAND, HELP_COMMAND, 0);
    event->accept();
  }

 public:
 private:
  void build() {
    selection_ = new QComboBox();
    // Added in the order of run_groups(), so the list's current index serves as an index into it
    // without any translation.
    for (const run_group& g : run_groups()) selection_->addItem(g.name);
    scale_ = new QComboBox();
    scale_->addItems({utf8("1回ごと（最近の200回）"), utf8("1日ごと")});
    // Set before the signals are connected below; connected first, it would start a reload while
    // half of the widgets do not exist.
    scale_->setCurrentIndex(1);
    problem_ = new QLabel();
    problem_->setStyleSheet("color: #b00000");
    auto* controls = new QHBoxLayout();
    controls->addWidget(new QLabel(utf8("表示する練習：")));
    controls->addWidget(selection_);
    controls->addSpacing(16);
    controls->addWidget(new QLabel(utf8("グラフ：")));
    controls->addWidget(scale_);
    controls->addStretch(1);
    controls->addWidget(problem_);
    weak_keys_ = new QPushButton(utf8("苦手なキーを練習"));
    // press_weak_keys_button() finds the button by this name, and double_click_heat_map_key()
    // finds the keyboard by its own.
    weak_keys_->setObjectName("weak_keys");
    weak_keys_->setToolTip(
        utf8("記録から選んだ苦手なキーを練習します（「ステップ」の「苦手なキーの練習」）"));
    controls->addWidget(weak_keys_);

    totals_ = new QLabel();
    steps_ = new_table({utf8("練習"), utf8("回数"), utf8("練習時間"), utf8("最高の速さ"), utf8("最近の速さ"),
                        utf8("最高の正確さ"), utf8("最近の正確さ")});
    steps_->setRowCount(run_group_count() - 1);
    steps_->setMinimumHeight(steps_->verticalHeader()->defaultSectionSize() * run_group_count() + 8);
    steps_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The group count includes the entry for every run, so one section is taken off again: what is
    // left is one row per step, the header and four pixels. All steps show at once without
    // scrolling.
    steps_->setFixedHeight(steps_->verticalHeader()->defaultSectionSize() * run_group_count() +
                           steps_->horizontalHeader()->sizeHint().height() -
                           steps_->verticalHeader()->defaultSectionSize() + 4);
    auto* summary = new QVBoxLayout();
    summary->addWidget(totals_);
    summary->addWidget(steps_);

    speed_ = new_chart_view(utf8("速さ（打/分）"));
    accuracy_ = new_chart_view(utf8("正確さ（%）"));
    auto* charts = new QHBoxLayout();
    charts->addWidget(with_note(speed_, &speed_empty_));
    charts->addWidget(with_note(accuracy_, &accuracy_empty_));

    keyboard_ = new keyboard_view();
    keyboard_->setObjectName("heat_map");
    legend_ = new legend_bar();
    miss_view_ = new QRadioButton(utf8("ミス率"));
    time_view_ = new QRadioButton(utf8("打鍵時間"));
    miss_view_->setChecked(true);
    // Makes the two choices exclude each other.
    auto* views = new QButtonGroup(this);
    views->addButton(miss_view_);
    views->addButton(time_view_);
    // What the colours mean, in a column beside the keyboard: the drawing
    // keeps its proportions, so the room on its right is free, where a row
    // under it would take height the window may not have.
    auto* view_column = new QVBoxLayout();
    view_column->addWidget(new QLabel(utf8("色の意味：")));
    view_column->addWidget(miss_view_);
    view_column->addWidget(time_view_);
    view_column->addSpacing(6);
    view_column->addWidget(legend_);
    view_column->addStretch(1);
    auto* keyboard_box = new QHBoxLayout();
    keyboard_box->addWidget(keyboard_, 1);
    keyboard_box->addLayout(view_column);

    confusions_ = new_table({utf8("押すべきキー"), utf8("押したキー"), utf8("回数")});
    weak_kana_ = new QLabel();
    auto* confusion_box = new QVBoxLayout();
    confusion_box->addWidget(confusions_);
    confusion_box->addWidget(weak_kana_);
    fingers_ = new_chart_view(QString());
    // Room for every finger's name side by side, and the percentages.
    int finger_names = 0;
    for (const finger_column& f : finger_columns)
      finger_names += fontMetrics().horizontalAdvance(utf8(f.name)) + FINGER_LABEL_GAP;
    // The names side by side, the widest percentage label and what the chart takes around its
    // plot. Below this width the names would run into each other, as they are never shortened.
    fingers_->setMinimumSize(finger_names + fontMetrics().horizontalAdvance("100%") + CHART_FRAME, 150);
    auto* finger_box = new QVBoxLayout();
    finger_box->addWidget(with_note(fingers_, &fingers_empty_));

    // Three rows, each split in two: the summary beside the fingers, the two
    // charts, the keyboard beside the confusions.
    auto* top = new QHBoxLayout();
    top->addWidget(group(utf8("まとめ"), summary), 3);
    top->addWidget(group(utf8("指ごとの正確さ"), finger_box), 2);
    auto* bottom = new QHBoxLayout();
    bottom->addWidget(group(utf8("キーボード（キーにマウスを合わせると詳しく表示します）"), keyboard_box), 5);
    bottom->addWidget(group(utf8("押し間違い（矢印は多い順に5つ）"), confusion_box), 2);

    auto* page = new QVBoxLayout(this);
    page->addLayout(controls);
    // The top row takes the height it needs, and what is left is shared 2 to 3 between the charts
    // and the keyboard.
    page->addLayout(top, 0);
    page->addWidget(group(utf8("速さと正確さの移り変わり"), charts), 2);
    page->addLayout(bottom, 3);

    QObject::connect(selection_, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    QObject::connect(scale_, &QComboBox::currentIndexChanged, this, [this] { reload(); });
    // One button is enough: checking either one toggles this one too. The records already read are
    // used again.
    QObject::connect(miss_view_, &QRadioButton::toggled, this, [this] { show_keys(); });
    // Code 0 leaves the choice of keys to the records.
    QObject::connect(weak_keys_, &QPushButton::clicked, this, [] { practise_weak_keys(0); });
  }

  void show_records(shown_records records) {
    // Kept because show_keys() draws from it again when the colouring changes.
    shown_ = std::move(records);
    const records_summary& s = shown_.summary;
    totals_->setText(utf8("練習時間の合計　%1（%2回）　　今日　%3（%4回）")
                         .arg(duration_text(s.duration_ms), count_text(s.runs), duration_text(s.today_ms),
                              count_text(s.today_runs)));
    const std::vector<run_group> groups = run_groups();
    // Bounded by both lists, since there are no steps when no store could be opened.
    for (int i = 1; i < static_cast<int>(groups.size()) && i < static_cast<int>(shown_.steps.size()); ++i) {
      const step_summary& st = shown_.steps[static_cast<std::size_t>(i)];
      int row = i - 1;
      // Runs can be counted without one having been finished, and then there is no speed or
      // accuracy to show, only a dash.
      bool any = st.finished > 0;
      steps_->setItem(row, 0, cell(groups[static_cast<std::size_t>(i)].name, false));
      steps_->setItem(row, 1, cell(count_text(st.runs)));
      steps_->setItem(row, 2, cell(duration_text(st.duration_ms)));
      // A Japanese course without a kana speed on record falls back to keys a minute; best and
      // recent follow the same choice so that they stay comparable.
      bool kana = counts_kana(groups[static_cast<std::size_t>(i)]) && st.best_kana_speed > 0;
      steps_->setItem(row, 3, cell(any ? speed_text(kana, st.best_kana_speed, st.best_speed) : utf8("―")));
      steps_->setItem(row, 4,
                      cell(any ? speed_text(kana, st.recent_kana_speed, st.recent_speed) : utf8("―")));
      steps_->setItem(row, 5, cell(any ? per_mille_text(st.best_accuracy) : utf8("―")));
      steps_->setItem(row, 6, cell(any ? per_mille_text(st.recent_accuracy) : utf8("―")));
    }
    bool by_day = scale_->currentIndex() == 1;
    bool kana = counts_kana(groups[static_cast<std::size_t>(selection_->currentIndex())]);
    speed_->chart()->setTitle(kana ? utf8("速さ（字/分）") : utf8("速さ（打/分）"));
    show_progress(speed_->chart(), speed_empty_, shown_.progress, by_day,
                  kana ? progress_value::kana_speed : progress_value::key_speed, QColor(31, 119, 180));
    show_progress(accuracy_->chart(), accuracy_empty_, shown_.progress, by_day, progress_value::accuracy,
                  QColor(44, 160, 44));
    // Drops the rows left from a longer list; the cells of the remaining rows are replaced below.
    confusions_->setRowCount(static_cast<int>(shown_.confusions.size()));
    for (int i = 0; i < static_cast<int>(shown_.confusions.size()); ++i) {
      const confusion_total& c = shown_.confusions[i];
      confusions_->setItem(i, 0, cell(key_label(c.asked), false));
      confusions_->setItem(i, 1, cell(key_label(c.pressed), false));
      confusions_->setItem(i, 2, cell(count_text(c.count)));
    }
    show_fingers(fingers_->chart(), fingers_empty_, shown_.keys);
    // Looked up at every reload, as the drill can open or close while the window is there.
    weak_keys_->setEnabled(weak_drill_open());
    QString weakest = utf8("日本語の苦手な文字（苦手な順に10字まで）");
    for (int key_set : {KEY_SET_ROMAJI, KEY_SET_KANA})
      weakest += "\n" + QString::fromStdString(store_ != nullptr ? weakest_kana_line(*store_, key_set)
                                                                 : std::string());
    weak_kana_->setText(weakest);
    // Only now are all the texts in place that decide how wide the tables must be.
    fit_width(steps_, false);
    fit_width(confusions_, true);
    show_keys();
  }

  void show_keys() {
    key_measure measure = miss_view_->isChecked() ? key_measure::misses : key_measure::time;
    keyboard_->show_keys(shown_.keys, shown_.confusions, measure, store_.get(),
                         selection_of(run_groups()[static_cast<std::size_t>(selection_->currentIndex())]));
    // Has to follow the keyboard's own call, which works out the scale that the legend then shows.
    legend_->show_scale(keyboard_->scale(), measure);
  }

  std::string db_path_;
  long now_;
  // Stays open between reloads because hovering over a key reads from it.
  std::unique_ptr<records_store> store_;
  shown_records shown_;
  // The widgets are owned by Qt: the layouts make them children of the window or of its boxes,
  // which delete them, so these pointers are never deleted here.
  QComboBox* selection_ = nullptr;
  QComboBox* scale_ = nullptr;
  QLabel* problem_ = nullptr;
  QLabel* totals_ = nullptr;
  QTableWidget* steps_ = nullptr;
  QChartView* speed_ = nullptr;
  QChartView* accuracy_ = nullptr;
  keyboard_view* keyboard_ = nullptr;
  legend_bar* legend_ = nullptr;
  QRadioButton* miss_view_ = nullptr;
  QRadioButton* time_view_ = nullptr;
  QTableWidget* confusions_ = nullptr;
  QChartView* fingers_ = nullptr;
  QPushButton* weak_keys_ = nullptr;
  QLabel* weak_kana_ = nullptr;
  QLabel* speed_empty_ = nullptr;
  QLabel* accuracy_empty_ = nullptr;
  QLabel* fingers_empty_ = nullptr;
};

// ---------------------------------------------------------------------------
// 7. Opening, refreshing, pictures
// ---------------------------------------------------------------------------

constexpr int DEFAULT_WIDTH = 1100;
constexpr int DEFAULT_HEIGHT = 820;

// Returns a reference so that opening and closing can set the pointer itself. It is null before
// the first opening and after close_statistics_window(), and not null for a window that is merely
// hidden.
records_window*& open_window() {
  static records_window* window = nullptr;
  return window;
}

void open_hook(HWND owner, const char* db_path) {
  open_statistics_window(owner, db_path);
}

// The window's place and size, kept in the settings file as the main
// window's are.
constexpr const char* PLACE_KEY = "StatsWindow";

// Saves the area inside the frame, which is also what setGeometry() takes in place_window();
// mixing it with the frame's position would shift the window at each opening.
void keep_place(const QWidget& window) {
  QRect r = window.geometry();
  write_place(PLACE_KEY, r.x(), r.y(), r.width(), r.height());
}

window_place place_of(const QRect& r) {
  return {r.x(), r.y(), r.width(), r.height()};
}

// Where it was last time, else beside the tutor where it fits, and always
// inside the screen's free area, its frame too.
void place_window(records_window& window, HWND owner) {
  // The window has not been shown yet, so its layout must be worked out now for the minimum size
  // to be known.
  window.layout()->activate();
  const QSize least = window.minimumSize();
  RECT frame{};
  window_place main;
  if (owner != nullptr && GetWindowRect(owner, &frame))
    main = {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
  window_place kept;
  // A place that cannot be read is cleared as a whole, and a width of 0 then stands for no kept
  // place.
  if (!read_window_place(kept.x, kept.y, kept.width, kept.height, least.width(), least.height(), PLACE_KEY))
    kept = {};
  // The screen is the one where the window was last; without a kept place it is the one the tutor
  // is on.
  window_place area = free_area_around(kept.width > 0 ? kept : main);
  // With no free area reported, a screen of the default size at the origin is assumed.
  if (area.width == 0) area = {0, 0, DEFAULT_WIDTH, DEFAULT_HEIGHT};
  window_place p = open_place(kept, main, DEFAULT_WIDTH, DEFAULT_HEIGHT, area, frame_borders(), least.width(),
                              least.height());
  window.setGeometry(p.x, p.y, p.width, p.height);
}

// Shown again, the window goes back inside the free area, its frame too,
// wherever it was moved meanwhile.
void keep_frame_inside(QWidget& window) {
  // Needs the window to have been shown, since before that the frame's size is not known to Qt.
  QRect frame = window.frameGeometry();
  window_place inside = place_kept(place_of(frame), free_area_around(place_of(frame)));
  // Moved by the difference between the two frames, so it stays put when it is already inside.
  window.move(window.pos() + QPoint(inside.x - frame.x(), inside.y - frame.y()));
}

// Drawn as the screen would show it, without being on one.
QImage draw_offscreen(records_window& window, int width, int height) {
  // Must be set before show(). The window still counts as shown, so its layout is done and
  // isVisible() is true for its parts, but nothing appears on a screen.
  window.setAttribute(Qt::WA_DontShowOnScreen);
  window.resize(width, height);
  window.show();
  // Lets the pending layout and resize events run; grabbed before that, the parts could still have
  // their old sizes.
  QCoreApplication::processEvents();
  return window.grab().toImage();
}

}  // namespace

void practise_weak_keys(int centre_vk) {
  if (!weak_drill_open() || main_window == nullptr) return;
  // Stored before the command is posted, because the tutor reads it when it handles the command.
  centre_next_weak_drill_on(centre_vk);
  PostMessage(main_window, WM_COMMAND, WEAK_KEYS_COMMAND, 0);
  // The drill is typed in the tutor's window, so that window gets the keyboard.
  SetActiveWindow(main_window);
}

bool press_weak_keys_button() {
  records_window* window = open_window();
  auto* button = window != nullptr ? window->findChild<QPushButton*>("weak_keys") : nullptr;
  // A greyed button is reported as not pressed, which click() alone would not tell.
  if (button == nullptr || !button->isEnabled()) return false;
  button->click();
  return true;
}

bool press_f1_in_statistics_window() {
  records_window* window = open_window();
  if (window == nullptr) return false;
  // Sent to the part with the keyboard, as a real key would be, so the test also covers that this
  // part passes F1 on up to the window.
  QWidget* focus = window->focusWidget() != nullptr ? window->focusWidget() : window;
  for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    QKeyEvent key(type, Qt::Key_F1, Qt::NoModifier);
    QApplication::sendEvent(focus, &key);
  }
  return true;
}

bool double_click_heat_map_key(int vk) {
  records_window* window = open_window();
  // The view has no meta-object of its own, so the name is what singles it out and must stay
  // unique among the window's children.
  auto* view = window != nullptr ? window->findChild<keyboard_view*>("heat_map") : nullptr;
  QPoint at;
  if (view == nullptr || !view->centre_of(vk, &at)) return false;
  QMouseEvent press(QEvent::MouseButtonDblClick, QPointF(at), view->mapToGlobal(QPointF(at)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(view, &press);
  return true;
}

std::string weakest_kana_line(const records_store& store, int key_set) {
  // Any other key set is treated as romaji.
  input_mode mode = key_set == KEY_SET_KANA ? input_mode::kana : input_mode::romaji;
  std::string line = zv_sjis::sjis_to_utf8(japanese_method_name(mode)) + "：";
  std::vector<int> kana = weakest_kana(store, key_set);
  if (kana.empty()) return line + "まだ記録がありません";
  // A space goes before every kana but the first.
  for (std::size_t i = 0; i < kana.size(); ++i)
    line += (i > 0 ? " " : "") + kana_utf8(static_cast<std::uint16_t>(kana[i]));
  return line;
}

statistics_window_hooks statistics_hooks() {
  return {open_hook, refresh_statistics_window, close_statistics_window};
}

void open_statistics_window(HWND owner, const char* db_path) {
  records_window*& window = open_window();
  if (window == nullptr) {
    // The path counts only here: a window that exists, even hidden, keeps the path it was made
    // with. A null path becomes an empty one, which names no file and is shown as no records.
    window = new records_window(db_path != nullptr ? db_path : "", platform_time());
    place_window(*window, owner);
  } else {
    window->set_now(platform_time());
    window->reload();
  }
  window->show();
  // After show(), once the frame has its size; this also brings back a window that was moved
  // partly off the screen.
  keep_frame_inside(*window);
  window->raise();
  window->activateWindow();
}

void refresh_statistics_window() {
  records_window* window = open_window();
  // A hidden window is skipped, since opening it again reads the records anyway.
  if (window != nullptr && window->isVisible()) {
    window->set_now(platform_time());
    window->reload();
  }
}

void reload_and_draw_statistics_window() {
  records_window* window = open_window();
  if (window == nullptr) return;
  window->set_now(platform_time());
  window->reload();
  // Drawing into an image paints the window at once instead of at the next paint event; the image
  // itself is dropped.
  window->grab();
}

void close_statistics_window() {
  // A window closed by the user has already saved its place in closeEvent(); deleting a visible
  // one does not pass through there.
  if (open_window() != nullptr && open_window()->isVisible()) keep_place(*open_window());
  delete open_window();
  // Cleared so that the next opening builds a new window.
  open_window() = nullptr;
}

bool save_statistics_picture(const char* db_path, long now, const std::string& png, int width, int height) {
  // A window of its own on the stack, separate from the open one, which is neither changed nor
  // read.
  records_window window(db_path != nullptr ? db_path : "", now);
  return draw_offscreen(window, width, height).save(QString::fromStdString(png), "PNG");
}

std::vector<std::string> statistics_texts(const char* db_path, long now) {
  records_window window(db_path != nullptr ? db_path : "", now);
  // The labels have to be laid out and shown first, as only visible ones are listed below; the
  // notes of charts that have data stay out that way.
  draw_offscreen(window, DEFAULT_WIDTH, DEFAULT_HEIGHT);
  std::vector<std::string> texts;
  for (const QLabel* label : window.findChildren<QLabel*>())
    if (label->isVisible() && !label->text().isEmpty()) texts.push_back(label->text().toStdString());
  return texts;
}

void draw_statistics_window_once(const char* db_path, long now, int width, int height) {
  records_window window(db_path != nullptr ? db_path : "", now);
  draw_offscreen(window, width, height);
}

// ---------------------------------------------------------------------------
// 8. What a person would see cut or overlapping
// ---------------------------------------------------------------------------

namespace {

QString describe(const QWidget* w) {
  QString name = QString::fromLatin1(w->metaObject()->className());
  if (auto* label = qobject_cast<const QLabel*>(w)) name += " \"" + label->text() + "\"";
  if (auto* button = qobject_cast<const QAbstractButton*>(w)) name += " \"" + button->text() + "\"";
  if (auto* box = qobject_cast<const QGroupBox*>(w)) name += " \"" + box->title() + "\"";
  return name;
}

// The parts a person reads: texts, lists, tables, charts, the keyboard and
// its legend; not the toolkit's own pieces inside them.
bool is_part(const QWidget* w) {
  if (!w->isVisible()) return false;
  // Anything inside a table, a list or a chart view is a piece of that part, whose texts are
  // checked through the part itself.
  for (const QWidget* up = w->parentWidget(); up != nullptr; up = up->parentWidget()) {
    if (qobject_cast<const QAbstractItemView*>(up) || qobject_cast<const QComboBox*>(up) ||
        qobject_cast<const QChartView*>(up))
      return false;
  }
  return qobject_cast<const QLabel*>(w) || qobject_cast<const QComboBox*>(w) ||
         qobject_cast<const QAbstractButton*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
         qobject_cast<const QChartView*>(w) || dynamic_cast<const keyboard_view*>(w) ||
         dynamic_cast<const legend_bar*>(w);
}

// The note over an empty chart, which is meant to stand over it.
bool is_note(const QWidget* w) {
  return w->objectName() == QLatin1String(NOTE_NAME);
}

// Looks only at the widgets directly beside the chart, which with_note() puts into one holder with
// its note.
bool covered_by_note(const QWidget* chart) {
  for (const QWidget* sibling :
       chart->parentWidget()->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
    if (is_note(sibling) && sibling->isVisible()) return true;
  return false;
}

QRect in_window(const QWidget* w, const QWidget* window) {
  return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

// Two texts may share this many pixels in either direction before they count as overlapping,
// because their boxes are larger than the letters.
constexpr double TEXT_PADDING = 4;

QString text_of(QGraphicsItem* item) {
  if (auto* t = dynamic_cast<QGraphicsTextItem*>(item)) return t->toPlainText();
  if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item)) return t->text();
  return QString();
}

// Texts drawn in a chart: its title and its axes' labels, none elided, none
// over another.
void chart_faults(const QChartView* view, QStringList& faults) {
  std::vector<QGraphicsItem*> texts;
  for (QGraphicsItem* item : view->scene()->items()) {
    if (!item->isVisible()) continue;
    QString text;
    if (auto* t = dynamic_cast<QGraphicsTextItem*>(item))
      text = t->toPlainText();
    else if (auto* t = dynamic_cast<QGraphicsSimpleTextItem*>(item))
      text = t->text();
    else
      continue;
    if (text.isEmpty()) continue;
    // A shortened text is known by its ending in dots, either the single character or three full
    // stops.
    if (text.contains(QString::fromUtf8("…")) || text.contains("..."))
      faults << QString("a chart's text is cut: ") + text;
    texts.push_back(item);
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Starts after i, so that each pair is compared once and no text with itself.
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      QRectF a = texts[i]->sceneBoundingRect(), b = texts[j]->sceneBoundingRect();
      // Text items are padded by a few pixels round their letters.
      QRectF both = a.intersected(b);
      if (a.intersects(b) && both.width() > TEXT_PADDING && both.height() > TEXT_PADDING)
        faults << "a chart's texts overlap: " + text_of(texts[i]) + " and " + text_of(texts[j]);
    }
  }
}

void table_faults(const QTableWidget* table, QStringList& faults) {
  const QHeaderView* header = table->horizontalHeader();
  for (int c = 0; c < table->columnCount(); ++c) {
    int need = column_need(table, c);
    if (header->sectionSize(c) < need)
      faults << QString("a column is too narrow: ") + table->horizontalHeaderItem(c)->text();
  }
  // One pixel over is let pass.
  if (header->length() > table->viewport()->width() + 1) faults << "a table is cut at its right";
}

}  // namespace

std::vector<std::string> statistics_layout_faults(const char* db_path, long now, int width, int height) {
  records_window window(db_path != nullptr ? db_path : "", now);
  QImage picture = draw_offscreen(window, width, height);
  QStringList faults;
  // A window cannot be made smaller than its layout's minimum, so a size below that comes out
  // larger and is reported here.
  if (window.width() != width || window.height() != height) faults << "the window is not the size asked";
  std::vector<QWidget*> parts;
  for (QWidget* w : window.findChildren<QWidget*>())
    if (is_part(w)) parts.push_back(w);
  const QRect whole = window.rect();
  for (QWidget* w : parts) {
    QRect r = in_window(w, &window);
    if (!whole.contains(r)) faults << describe(w) + " runs past the window";
    if (w->width() < w->minimumSizeHint().width() || w->height() < w->minimumSizeHint().height())
      faults << describe(w) + " is smaller than its text";
    // Only labels on a single line are held to their hinted width; one that wraps may be narrower
    // and still show all its text.
    if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && !label->wordWrap()) {
      if (label->width() < label->sizeHint().width()) faults << describe(w) + " is cut";
    }
    if (auto* table = qobject_cast<QTableWidget*>(w)) table_faults(table, faults);
    if (auto* chart = qobject_cast<QChartView*>(w)) chart_faults(chart, faults);
    // What it draws alone is what the window shows there.
    if (qobject_cast<QAbstractItemView*>(w) || qobject_cast<QChartView*>(w) ||
        dynamic_cast<keyboard_view*>(w)) {
      // Converted to the picture's format so that equal colours compare as equal pixel values.
      QImage alone = w->grab().toImage().convertToFormat(picture.format());
      // The note stands over an empty chart on purpose and would count as thousands of differing
      // pixels.
      if (covered_by_note(w)) continue;
      QImage there = picture.copy(r);
      // Up to one pixel in 500 may differ, and at least 64: a part of 400 x 200 is allowed 160.
      int differ = 0;
      for (int y = 0; y < alone.height(); ++y)
        for (int x = 0; x < alone.width(); ++x) differ += alone.pixel(x, y) != there.pixel(x, y);
      // A chart's antialiased edges may come out a few pixels apart from
      // one drawing to the next; a part drawn over differs by thousands.
      if (differ > std::max(64, alone.width() * alone.height() / 500))
        faults << describe(w) + " is drawn over";
    }
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    for (std::size_t j = i + 1; j < parts.size(); ++j) {
      // A part inside another lies within its rectangle by nature, which is no overlap.
      if (parts[i]->isAncestorOf(parts[j]) || parts[j]->isAncestorOf(parts[i])) continue;
      if (is_note(parts[i]) || is_note(parts[j])) continue;
      if (in_window(parts[i], &window).intersects(in_window(parts[j], &window)))
        faults << describe(parts[i]) + " overlaps " + describe(parts[j]);
    }
  }
  std::vector<std::string> out;
  for (const QString& f : faults) out.push_back(f.toStdString());
  return out;
}

void statistics_minimum_size(const char* db_path, long now, int* width, int* height) {
  records_window window(db_path != nullptr ? db_path : "", now);
  window.setAttribute(Qt::WA_DontShowOnScreen);
  // The minimum is asked of a shown window, whose parts have been laid out with the texts of these
  // records.
  window.show();
  QCoreApplication::processEvents();
  // What the window lets itself be shrunk to.
  window.layout()->activate();
  QSize least = window.minimumSize();
  *width = least.width();
  *height = least.height();
}
