// Step 2: the upper-row lesson (Q..[ with the home row), on the shared row
// machine. Its own rule for entering phases sets the labels only where they
// change and repaints just the text area where the keyboard stays as it is.
#include "lessons/drill_phases.h"
#include "lessons/lessons.h"
#include "lessons/row_lesson.h"
#include "platform/sjis.h"
#include "resources/ids.h"

namespace {

const phase_entry upper_row_entries[ROW_PHASE_COUNT] = {
    // labels_from, labels, new_string, timed, whole_from, stale_from
    {LEFT_TO_PREVIOUS, LESSON_LABELS, false, false, ANY_PHASE, ANY_PHASE},  // 0
    {NO_PHASE, 0, true, false, ANY_PHASE, NO_PHASE},                        // 1
    {NO_PHASE, 0, false, false, NO_PHASE, NO_PHASE},                        // 2
    {NO_PHASE, 0, false, false, ANY_PHASE, ANY_PHASE},                      // 3
    {6, LESSON_LABELS, true, false, ANY_PHASE, 6},                          // 4
    {NO_PHASE, 0, false, false, NO_PHASE, NO_PHASE},                        // 5
    {ANY_PHASE, 0, false, false, ANY_PHASE, ANY_PHASE},                     // 6
    {NO_PHASE, 0, true, false, NO_PHASE, NO_PHASE},                         // 7
    {NO_PHASE, 0, false, false, NO_PHASE, NO_PHASE},                        // 8
    {NO_PHASE, 0, false, false, NO_PHASE, NO_PHASE},                        // 9
    {NO_PHASE, 0, true, true, LEFT_TO_NEXT, LEFT_TO_NEXT},                  // 10
    {NO_PHASE, 0, false, false, NO_PHASE, NO_PHASE},                        // 11
    {NO_PHASE, 0, false, false, NO_PHASE, NO_PHASE},                        // 12
};

}  // namespace

const row_lesson upper_row_lesson = {
    .step = UPPER_ROW_STEP,
    .state = &row_lessons[UPPER_ROW_STEP - FIRST_ROW_STEP],
    .follows_current_step = false,
    .intro = SJ("上段のキー位置を覚え、正しい指で押す練習をしましょう\n\n "
                "色が変わるキーを表示された指で押してください\n\n "
                "それではホームポジションに手を置いてください\n Spaceキーを押すと、練習を開始します"),
    .timed_intro =
        SJ("中段と上段のキーをスピーディーに入力する練習をしましょう\n\n 制限時間内に指定された文字列を入力し"
           "てください\n\n Spaceキーを押すと、練習を開始します"),
    .entries = upper_row_entries,
    .weighted_after = phase_bit(2) | phase_bit(5) | phase_bit(8) | phase_bit(11) | phase_bit(12),
    .start_last_hides_labels = true,
    .keyset_plain_and_stop = true,
};

void upper_row_step(HDC surface, int event, int key) {
  row_lesson_step(upper_row_lesson, surface, event, key);
}
