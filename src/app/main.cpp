// Entry point of the game: the real backend, the application object, the
// event loop.
#include <signal.h>

#include <cstdio>

#include "app/App.h"
#include "app/GameWindow.h"
#include "app/WindowBoundsAdapter.h"
#include "framework/gtk/GtkBackend.h"
#include "framework/ui/FrameLog.h"

namespace {

void NoAction(int) {}

// Under a limit on file size (ulimit -f, as a shell, a service manager or a
// container may set) a write past it would end the process with SIGXFSZ.
// Caught and passed over, the write fails with EFBIG instead and takes the
// road of any failed write: its temporary removed, the old file kept, a
// failed save of the settings told to the player. A handler rather than
// SIG_IGN, because an ignored signal stays ignored in the programs the game
// starts (the web browser), while a handler goes back to the default there.
// Set before the first thread starts.
void IgnoreFileSizeSignal() {
  struct sigaction action {};
  action.sa_handler = NoAction;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGXFSZ, &action, nullptr);
}

}  // namespace

int main() {
  // First, before GTK or anything else opens a descriptor: the frame log
  // keeps the standard output it was started with, and closed standard
  // descriptors are held by /dev/null, so that the X connection or a file
  // never gets number 1 or 2 (where a log line or a message would go into it).
  fw::frame_log::TakeStandardOutput();
  IgnoreFileSizeSignal();
  auto backend = fw::gtk::CreateBackend();
  if (!backend) return 1;
  fw::SetBackend(std::move(backend));
  int code = 0;
  {
    App app;
    code = app.Run();
    winGame::Destroy();
    RemoveWindowBoundsAdapters();
  }
  fw::SetBackend(nullptr);
  return code;
}
