// Level thumbnails rendered in short passes.
#include "app/GameWindow.h"

void winGame::tmrUpdateLevelPreview_Action() {
  // Built with this concern's behaviour; empty until then.
}
