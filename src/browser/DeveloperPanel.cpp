// The hidden developer panel.
#include "app/GameWindow.h"

void winGame::LoadCreatePanel() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::AddRowWithTag(fw::PopupMenu*, const std::string&, int32_t, int32_t) {
  // Built with this concern's behaviour; empty until then.
}

void winGame::ShowDebug() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::popGrad1_Change() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::popGrad2_Change() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::popContrast_Change() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::chkWire_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnDebugScores_Open() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnImport_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnExport_Action() {
  // Built with this concern's behaviour; empty until then.
}

void winGame::btnDebugLevels_Open() {
  // Built with this concern's behaviour; empty until then.
}
