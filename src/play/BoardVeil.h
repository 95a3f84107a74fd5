// Texts and their places on a paused or solved board: sizes, baselines and
// the win phrases, as numbers that tests can pin. W and H are the drawing
// context's width and height; g is its retina multiple, so 10 / g is ten
// device pixels.
#pragma once

#include <cstdint>
#include <string>

namespace BoardVeil {

// Text sizes in points (not rounded).
double HeadlineSize(int32_t w, int32_t h, bool solved);  // "Paused" 0.08, a win phrase 0.05 of W + H
double DetailSize(int32_t w, int32_t h);                  // 0.033 of W + H

// Left edge of a text centred on the board.
int32_t CentredLeft(int32_t w, double textWidth);

// Baseline of the headline: in level mode a solved headline ends ten
// device pixels above the middle; otherwise the line is centred, and
// "Paused" then sits ten device pixels higher.
int32_t HeadlineBaseline(int32_t h, double textHeight, double textAscent, int32_t g, bool solved, bool levelMode);

// Baseline of "Click to Resume": ten device pixels below the bottom of the
// "Paused" line (headline baseline y, its ascent a and height t; ascent of
// the smaller font).
int32_t ResumeBaseline(int32_t headlineBaseline, double headlineAscent, double headlineHeight, double detailAscent,
                       int32_t g);

// Baselines of the rating row (ten device pixels below the middle) and of
// the time row under it.
int32_t RatingRowBaseline(int32_t h, double detailAscent, int32_t g);
int32_t TimeRowBaseline(int32_t ratingBaseline, double detailHeight, double detailAscent);

// Left edge of a row label that ends at the centre line c.
int32_t LabelLeft(int32_t centre, double labelWidth);

// The win phrase numbered 1 to 7 (another number reads as 7; with
// highscore everything but 1, 2 and 3 reads "Highscore!").
std::string WinPhrase(int32_t number, bool highscore);
// How many phrases a new choice draws from.
int32_t WinPhraseCount(bool highscore);

}  // namespace BoardVeil
