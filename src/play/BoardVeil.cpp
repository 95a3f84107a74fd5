/*
 * Layout arithmetic for the paused or solved veil: each function turns the board size, font
 * metrics and retina multiple into a text size, a left edge or a baseline, and the win phrases are
 * picked by number. Callers chain them: the headline's baseline feeds ResumeBaseline, and the
 * rating row's baseline feeds TimeRowBaseline.
 */
#include "play/BoardVeil.h"

#include <algorithm>

#include "framework/Core.h"

namespace BoardVeil {

double HeadlineSize(int32_t w, int32_t h, bool solved) {
  // Example: a 400 by 300 board gives 56 points for "Paused" and 35 for a win phrase.
  return (double(w) + double(h)) * (solved ? 0.05 : 0.08);
}

double DetailSize(int32_t w, int32_t h) { return (double(w) + double(h)) * 0.033; }

int32_t CentredLeft(int32_t w, double textWidth) { return fw::Int(double(w) / 2 - textWidth / 2); }

int32_t HeadlineBaseline(int32_t h, double textHeight, double textAscent, int32_t g, bool solved, bool levelMode) {
  // max(1, g) keeps a zero multiple from dividing by zero; g 2 gives a step of 5.
  double step = 10.0 / std::max(1, g);
  int32_t y;
  if (solved && levelMode) {
    // The line's top sits at h/2 minus its height, so its bottom lands on the middle, then one
    // step higher.
    y = fw::Int(double(h) / 2 - textHeight + textAscent - step);
  } else {
    y = fw::Int(double(h) / 2 - textHeight / 2 + textAscent);
  }
  if (!solved) y = fw::Int(double(y) - step);
  return y;
}

int32_t ResumeBaseline(int32_t headlineBaseline, double headlineAscent, double headlineHeight, double detailAscent,
                       int32_t g) {
  return fw::Int(double(headlineBaseline) - headlineAscent + headlineHeight + detailAscent + 10.0 / std::max(1, g));
}

int32_t RatingRowBaseline(int32_t h, double detailAscent, int32_t g) {
  return fw::Int(double(h) / 2 + detailAscent + 10.0 / std::max(1, g));
}

int32_t TimeRowBaseline(int32_t ratingBaseline, double detailHeight, double detailAscent) {
  return fw::Int(double(ratingBaseline) + detailHeight + detailAscent);
}

int32_t LabelLeft(int32_t centre, double labelWidth) { return fw::Int(double(centre) - labelWidth); }

std::string WinPhrase(int32_t number, bool highscore) {
  if (highscore) {
    switch (number) {
      case 1: return "New Highscore!";
      case 2: return "You Highscore!";
      case 3: return "Highscore? You score!";
      default: return "Highscore!";
    }
  }
  switch (number) {
    case 1: return "You for the Win!";
    case 2: return "Win, You Did.";
    case 3: return "Win!";
    case 4: return "Won!";
    case 5: return "Winner!";
    case 6: return "Who wins? You wins!";
    default: return "A Winner Is You!";
  }
}

int32_t WinPhraseCount(bool highscore) { return highscore ? 3 : 7; }

}  // namespace BoardVeil
