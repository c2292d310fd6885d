// Step 3: the lower-row lesson (Z../ with the home and upper rows), on the
// shared row machine.
#include "lessons/drill_phases.h"
#include "lessons/lessons.h"
#include "lessons/row_lesson.h"
#include "platform/sjis.h"
#include "resources/ids.h"

const row_lesson lower_row_lesson = {
    .step = LOWER_ROW_STEP,
    .state = &row_lessons[LOWER_ROW_STEP - FIRST_ROW_STEP],
    .follows_current_step = false,
    .intro = SJ("下段のキー位置を覚え、正しい指で押す練習をしましょう\n\n "
                "色が変わるキーを表示された指で押してください\n\n "
                "それではホームポジションに手を置いてください\n Spaceキーを押すと、練習を開始します"),
    // The timed drill covers the home, upper and lower rows.
    .timed_intro =
        SJ("中段と上段と下段のキーをスピーディーに入力する練習をしましょう\n\n 制限時間内に指定された文字列を"
           "入力してください\n\n Spaceキーを押すと、練習を開始します"),
    .entries = every_entry_rule,
    .weighted_after = phase_bit(2) | phase_bit(5) | phase_bit(8) | phase_bit(12),
    .start_last_hides_labels = false,
    .keyset_plain_and_stop = false,
};

void lower_row_step(HDC surface, int event, int key) {
  row_lesson_step(lower_row_lesson, surface, event, key);
}
