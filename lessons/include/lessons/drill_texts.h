// The instruction texts that the home-row drill and the three row lessons
// have in common, so that each is written once.
#pragma once

#include "platform/sjis.h"

inline constexpr const char* text_watch_then_read =
    SJ("最初はキーボードの絵を見ながら、慣れてきたら上の文字を見ながら\n "
       "指定されたキーを押してください\n\n\n\n\n");
inline constexpr const char* text_many_misses =
    SJ("間違いが多いですね。もう一度練習しましょう\n\n 用意ができたらSpaceキーを押してください");
inline constexpr const char* text_press_key_shown = SJ("指定されたキーを押してください\n\n\n\n\n");
inline constexpr const char* text_now_without_labels =
    SJ("それでは今度はキーの表示なしで練習しましょう\n\n Spaceキーを押すと、練習を開始します\n\n\n\n");
inline constexpr const char* text_read_character_above =
    SJ("上の文字を見て指定されたキーを押してください\n\n\n\n\n");
inline constexpr const char* text_type_faster =
    SJ("もう少し速くタイプできるようにがんばってください\n\n もう一度練習しましょう\n\n "
       "Spaceキーを押すと、練習を開始します");
inline constexpr const char* text_type_accurately =
    SJ("もう少し正確にタイプしてください\n\n もう一度練習しましょう\n\n Spaceキーを押すと、練習を開始します");
