#!/usr/bin/env python3
"""Writes the seed corpus of program_fuzzer into fuzz/corpus/.

Each seed is an input in the fuzzer's format (see the top of
program_fuzzer.cpp): flags, the settings file, the word list, the clock, then
events. The seeds walk deep into the course so that fuzzing starts from the
drills, the timed runs, the game and the dialogs rather than from the first
screen. The other files in fuzz/corpus/ are inputs that once showed a fault,
kept so that every run tries them again.
"""
import os
import struct
import sys

FLAG_SETTINGS, FLAG_WORDS, FLAG_SETTINGS_FOLDER, FLAG_WORDS_FOLDER, FLAG_JAPANESE_WORDS = 1, 2, 4, 8, 16

(KEY_DOWN, KEY_UP, KEY_PRESS, AUTO_REPEAT, TICKS, MENU, COMMAND, RESIZE, CLOCK, RIGHT_KEYS, CTRL_KEY, KEY_SET,
 PRACTICE_KEY) = range(13)

SPACE = 32
# The menu event's command byte picks from 0 to 13, then these two.
JAPANESE_ROMAJI, JAPANESE_KANA = 14, 15


def seed(events, settings=None, words=None, clock=1_000_000, settings_folder=False, words_folder=False,
         japanese_words=None):
    flags = 0
    out = b""
    if settings is not None:
        flags |= FLAG_SETTINGS
        out += struct.pack("<H", len(settings)) + settings
    if words is not None:
        flags |= FLAG_WORDS
        out += struct.pack("<H", len(words)) + words
    if japanese_words is not None:
        flags |= FLAG_JAPANESE_WORDS
        out += struct.pack("<H", len(japanese_words)) + japanese_words
    if settings_folder:
        flags |= FLAG_SETTINGS_FOLDER
    if words_folder:
        flags |= FLAG_WORDS_FOLDER
    return bytes([flags]) + out + struct.pack("<I", clock) + bytes(events)


def repeated(op, n, most):
    """n of something as events of at most `most` each (an argument of k means k + 1)."""
    out = []
    while n > 0:
        take = min(n, most)
        out += [op, take - 1]
        n -= take
    return out


def right(n):
    """n presses of the key the screen waits for."""
    return repeated(RIGHT_KEYS, n, 32)


def ticks(n):
    return repeated(TICKS, n, 40)


def resize(w, h):
    return [RESIZE] + list(struct.pack("<HH", w, h))


def menu(command, answer=9):
    return [MENU, command, answer]


def ctrl(key):
    return [CTRL_KEY, key]


def press(key):
    return [KEY_PRESS, key]


def wrong(n, key=0x5A):
    """n presses of Z, a key no home-row string holds."""
    return press(key) * n


SEEDS = {
    # The basics to the finger map, the home-row drill through its three
    # stages (with a failed stage) and into the timed run.
    "basics_and_home_drill": seed(
        right(6) + right(1) + right(30) + right(1) + right(30) + right(1) + wrong(5) + right(30) + right(1) +
        right(30) + right(1) + right(20) + ticks(12)),
    # Back from the upper row into a running home-row timed run: passed,
    # timed out, too many misses.
    "home_timed_run": seed(
        ctrl(80) + ctrl(80) + right(30) + ctrl(80) + ticks(31) + right(1) + wrong(6, 0x51) + right(30),
        settings=b"[nobody]\r\nStep=2\r\n"),
    # The upper-row lesson through its phases to the timed drill.
    "upper_row_lesson": seed(
        right(1) + right(1) + right(30) + right(1) + right(30) + right(1) + right(30) + right(1) + right(15) +
        ticks(40) + right(1) + right(30), settings=b"[nobody]\nStep=2\nSymbol=on\n"),
    # The number lesson with a key-set change in its timed drill and Next
    # past the end.
    "number_lesson": seed(
        right(1) + [KEY_SET, 1] + right(1) + right(10) + ctrl(78) * 9 + right(5) + [KEY_SET, 0] + ticks(20) +
        ctrl(78) + ctrl(80) + right(1), settings=b"[nobody]\nStep=4\nSound=on\n"),
    # The game: a run typed through, the result, a run abandoned.
    "word_game": seed(
        right(1) + right(1) + ticks(3) + right(40) + ticks(1) + right(90) + right(1) + right(20) + press(0x51) +
        ctrl(80) + ctrl(78) + ticks(2), settings=b"[nobody]\nStep=5\nLevel=3\n"),
    # The game with a word list of its own, and at the top level.
    "word_game_words": seed(
        right(2) + right(60) + ticks(5) + right(70) + right(1) + right(10),
        settings=b"[nobody]\nStep=5\nLevel=10\n", words=b"hello world\r\n  cat  \r\n\r\ndog\nsea\rsky\n"),
    # Every menu command and the two dialogs answered every way.
    "menus_and_dialogs": seed(
        menu(7) + menu(7) + menu(8, 0) + menu(8, 1) + menu(8, 2) + menu(8, 3) + menu(8, 4) + menu(8, 5) +
        menu(8, 6) + menu(8, 7) + menu(13, 8) + menu(13, 4) + menu(12) + [COMMAND, 9, 9] + menu(3) + menu(1) +
        right(1) + right(1) + menu(8, 1) + right(10) + menu(0) + menu(5) + menu(11) + menu(10) + menu(6),
        settings=b"[nobody]\nStep=5\n"),
    # Odd window sizes in a drill and in the game.
    "sizes": seed(
        right(1) + menu(1) + right(1) + resize(0, 0) + right(3) + resize(1, 1) + right(3) + resize(16, 11) + right(3) +
        resize(17, 12) + right(3) + resize(7680, 4320) + right(3) + resize(640, 480) + menu(5) + right(1) +
        resize(0, 0) + right(5) + resize(16, 11) + right(5) + resize(7680, 4320) + right(5),
        settings=b"[nobody]\nStep=5\n"),
    # Held keys, auto-repeats, stray key-ups and codes off the keyboard.
    "raw_keys": seed(
        [KEY_DOWN, 65, AUTO_REPEAT, 65, AUTO_REPEAT, 65, KEY_DOWN, 83, KEY_UP, 65, AUTO_REPEAT, 83, KEY_UP, 83,
         KEY_UP, 17, KEY_DOWN, 18, KEY_DOWN, 121, KEY_UP, 121, KEY_UP, 18, KEY_PRESS, 255, KEY_PRESS, 0,
         KEY_PRESS, 254, KEY_PRESS, 240, KEY_DOWN, 16, PRACTICE_KEY, 3, KEY_UP, 16] + right(4),
        settings=b"[nobody]\nStep=1\n"),
    # The Japanese course by romaji: runs typed through, misses, a new run
    # and Previous, at a level near the top.
    "japanese_romaji": seed(
        menu(JAPANESE_ROMAJI) + right(1) + right(32) + wrong(3, 0x51) + ticks(20) + right(32) + right(32) +
        right(32) + right(1) + right(32) + ctrl(78) + right(10) + ctrl(80) + ctrl(80),
        settings=b"[nobody]\nStep=5\nJaLevel=8\n"),
    # The Japanese course by kana with a list of its own, odd lines included.
    "japanese_kana_words": seed(
        menu(JAPANESE_KANA) + right(1) + right(32) + [KEY_DOWN, 16] + wrong(2, 0x44) + [KEY_UP, 16] + right(32) +
        ticks(40) + right(32) + right(32) + right(1) + menu(JAPANESE_ROMAJI) + right(1) + right(20),
        settings=b"[nobody]\nStep=5\nKanaLevel=12\n",
        japanese_words="\ufeff# 自分の単語\n学校\tがっこう\r\nちゃ\nヴァイオリン\t\n日本\n１２３\n\n".encode() + b"\xff\n"),
    # Settings that are not what the program writes.
    "odd_settings": seed(right(3) + menu(7) + right(2),
                         settings=b"\x00\xff[nobody]\nStep=-3\nLevel=99999999999\nSound = on \n[nobody]\nStep=4\n"),
    # The settings file's path is a folder, the word list's too.
    "folders": seed(right(1) + menu(5) + right(1) + right(10) + menu(7),
                    settings=b"", words=b"", settings_folder=True, words_folder=True),
}


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "corpus")
    os.makedirs(folder, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
