// A measuring aid of the real game, off by default: with TESSORA_FRAME_LOG=1
// the game prints on its standard output one line per presented frame,
// "frame <CLOCK_MONOTONIC in ms>" (for bench/scripts/play_figures.py), one
// line when an animation has ended and its last look is on screen,
// "end <what>" (Window::ReportEndWhenShown), which the real-window tests
// wait for, and "begin instructions-zoom [slow]" once the instructions' zoom
// has read the Shift key that slows it. An animation that stops before its
// last look, because something else takes over (a hint's hand stopped by a
// move, a fade asked for while another animation's loop runs, the level
// list's slide overtaken by a new puzzle), prints "end <what> cut" instead
// (Window::ReportEndCut), so that a wait for its end fails at once with
// that reason.
//
// The lines go only to the standard output the process was started with:
// TakeStandardOutput, called first thing in main, keeps a descriptor of its
// own for it, so that a file or socket opened later under number 1 (when the
// game was started with its standard output closed) never receives them.
#pragma once

#include <string_view>

namespace fw::frame_log {

// Before anything opens a descriptor: keeps a private duplicate of
// descriptor 1 when it is open (the log's only destination; with it closed
// the log prints nothing), and puts /dev/null on any of descriptors 0, 1 and
// 2 that is closed, so that no later file, pipe or socket (the X
// connection) takes their numbers, where a write meant for standard output
// or error would land.
void TakeStandardOutput();

bool On();
// Prints one line at once (nothing when the aid is off). Callers whose line
// has parts to format check On() first, or let Window::ReportEndWhenShown
// put the parts together.
void Print(std::string_view line);
// "frame <ms>".
void Frame();

// A test's knob, read here so that the game's code reads no setting of its
// own for it: the budget in ticks of one pass of the level list's
// thumbnails. `normal` unless the frame log is on and
// TESSORA_PREVIEW_PASS_TICKS gives another whole number (-1 ends every pass
// after its first thumbnail). With passes that short, the end of the
// previews comes only after many passes on any machine, idle or busy, so a
// test sees whether the game reports it only after the last one.
int PreviewPassBudget(int normal);

}  // namespace fw::frame_log
