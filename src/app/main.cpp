// Entry point of the game: the real backend, the application object, the
// event loop.
#include <cstdio>

#include "app/App.h"
#include "app/GameWindow.h"
#include "app/WindowBoundsAdapter.h"
#include "framework/gtk/GtkBackend.h"

int main() {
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
