// The symbols drill (step 8): the symbols a JIS keyboard types with Shift,
// on the shared row machine, each key with the other hand's Shift. Its
// title and keys are its row's in the table of course steps.
#include "lessons/lessons.h"
#include "lessons/row_lesson.h"
#include "platform/sjis.h"
#include "resources/ids.h"

const row_lesson symbols_lesson = {
    .step = SYMBOLS_STEP,
    .state = &row_lessons[SYMBOLS_LESSON_STATE],
    .follows_current_step = false,
    .intro = SJ("Shiftキーで打つ記号の位置を覚え、正しい指で押す練習をしましょう\n\n "
                "色が変わるキーを表示された指で押してください\n "
                "Shiftキーは、記号のキーと反対の手の小指で押します\n\n "
                "それではホームポジションに手を置いてください\n Spaceキーを押すと、練習を開始します"),
    .timed_intro =
        SJ("記号のキーをスピーディーに入力する練習をしましょう\n\n 制限時間内に指定された文字列を入力して"
           "ください\n\n Spaceキーを押すと、練習を開始します"),
    .entries = every_entry_rule,
    .weighted_after = phase_bit(2) | phase_bit(5) | phase_bit(8) | phase_bit(12),
    .start_last_hides_labels = false,
    .keyset_plain_and_stop = false,
};

void symbols_step(HDC surface, int event, int key) {
  row_lesson_step(symbols_lesson, surface, event, key);
}
