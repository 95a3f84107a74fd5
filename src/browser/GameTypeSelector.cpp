// The game-type selector and the level icon.
//
// Choosing a tile only records the mode for the next puzzle (sNextGameMode);
// the new puzzle applies it. The level icon is LevelsImage fitted into its
// canvas as a silhouette in a new picture's colour.
#include <algorithm>

#include "app/GameWindow.h"
#include "app/ResourceItems.h"
#include "browser/PillBackground.h"
#include "effects/RetinaSupport.h"
#include "framework/Core.h"

fw::PicturePtr winGame::MakeIcon(const fw::PicturePtr& source) {
  if (!source) return nullptr;
  fw::PicturePtr pic = fw::Picture::Create(source->Width() + 6, source->Height() + 6);
  if (!pic) return nullptr;
  fw::Graphics& mg = pic->Mask()->GetGraphics();
  mg.ClearRect(0, 0, pic->Width(), pic->Height());
  mg.DrawPicture(source, 3, 3);
  return pic;
}

void winGame::cLevelIcon_Paint(fw::Graphics& g, const std::vector<fw::Rect>&) {
  const int32_t rm = RetinaSupport::GetRetinaMultiple(g);
  const int32_t pw = rm * g.Width(), ph = rm * g.Height();
  if (!pLevelIcon || pLevelIcon->Width() != pw || pLevelIcon->Height() != ph) {
    pLevelIcon = fw::Picture::Create(pw, ph);
    if (!pLevelIcon) return;
    fw::Graphics& mg = pLevelIcon->Mask()->GetGraphics();
    // Where the fitted picture does not reach, the icon is transparent.
    mg.ClearRect(0, 0, pw, ph);
    if (fw::PicturePtr shape = LevelsImage()) {
      const double s = std::min(static_cast<double>(pw) / shape->Width(), static_cast<double>(ph) / shape->Height());
      const int32_t w = fw::Int(s * shape->Width()), h = fw::Int(s * shape->Height());
      mg.DrawPicture(shape, fw::Int(pw / 2.0 - w / 2.0), fw::Int(ph / 2.0 - h / 2.0), w, h, 0, 0, shape->Width(),
                     shape->Height());
    }
  }
  if (rm == 1) {
    g.DrawPicture(pLevelIcon, 0, 0);
  } else {
    g.DrawPicture(pLevelIcon, 0, 0, g.Width(), g.Height(), 0, 0, pLevelIcon->Width(), pLevelIcon->Height());
  }
}

void winGame::cLevels_Open() {
  // Built once at the canvas's size in points.
  cLevels->SetBackdrop(BuildPillBackground(cLevels->Width(), cLevels->Height(), 1));
}

void winGame::cGameTypeLevels_Action() {
  if (DoingAnimation()) return;
  sNextGameMode = "level";
  cGameTypeLevels->SetIsSelected(true);
  cGameTypeShuffle->SetIsSelected(!cGameTypeLevels->IsSelected());
}

fw::PicturePtr winGame::cGameTypeLevels_GetIcon(int32_t retinaMultiple) {
  return MakeIcon(retinaMultiple == 1 ? GameTypeLevels() : GameTypeLevelsLarge());
}

void winGame::cGameTypeShuffle_Open() {
  cGameTypeShuffle->SetIsSelected(true);
}

void winGame::cGameTypeShuffle_Action() {
  if (DoingAnimation()) return;
  sNextGameMode = "shuffle";
  cGameTypeShuffle->SetIsSelected(true);
  cGameTypeLevels->SetIsSelected(!cGameTypeShuffle->IsSelected());
}

fw::PicturePtr winGame::cGameTypeShuffle_GetIcon(int32_t retinaMultiple) {
  return MakeIcon(retinaMultiple == 1 ? GameTypeShuffle() : GameTypeShuffleLarge());
}
