// A measuring aid of the real game, off by default: with TESSORA_FRAME_LOG=1
// the game prints on its standard output one line per presented frame,
// "frame <CLOCK_MONOTONIC in ms>" (for bench/scripts/play_figures.py), and
// one line when an animation has ended and its last look is on screen,
// "end <what>" (Window::ReportEndWhenShown), which the real-window tests
// wait for. An animation that stops before its last look, because something
// else takes over (a hint's hand stopped by a move, a fade asked for while
// another animation's loop runs, the level list's slide overtaken by a new
// puzzle), prints "end <what> cut" instead (Window::ReportEndCut), so that a
// wait for its end fails at once with that reason.
#pragma once

#include <string>

namespace fw::frame_log {

bool On();
// Prints one line and flushes it (nothing when the aid is off).
void Print(const std::string& line);
// "frame <ms>".
void Frame();

}  // namespace fw::frame_log
