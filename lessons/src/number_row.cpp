// Step 4: the number lesson (all four rows), on the shared row machine. It
// takes its key range, labels and title from the step tables by the current
// step.
#include "lessons/drill_phases.h"
#include "lessons/lessons.h"
#include "lessons/row_lesson.h"
#include "platform/sjis.h"
#include "resources/ids.h"

const row_lesson number_lesson = {
    .step = NUMBER_STEP,
    .state = &row_lessons[NUMBER_STEP - FIRST_ROW_STEP],
    .follows_current_step = true,
    .intro = SJ(
        "キー位置を覚え、正しい指で押す練習をしましょう\n\n 色が変わるキーを表示された指で押してください\n\n "
        "それではホームポジションに手を置いてください\n Spaceキーを押すと、練習を開始します"),
    .timed_intro =
        SJ("スピーディーにタイプする練習をしましょう\n\n 制限時間内に指定された文字列を入力してください\n\n "
           "Spaceキーを押すと、練習を開始します"),
    .entries = every_entry_rule,
    .weighted_after = phase_bit(2) | phase_bit(5) | phase_bit(8) | phase_bit(12),
    .start_last_hides_labels = false,
    .keyset_plain_and_stop = false,
};

void number_step(HDC surface, int event, int key) {
  row_lesson_step(number_lesson, surface, event, key);
}
