// The real backend: GTK 3 on X11 for windows, menus, dialogs, the clipboard
// and the event loop; SDL2_mixer for sounds. A program starts it with
//
//   auto backend = fw::gtk::CreateBackend();
//   if (!backend) return 1;            // no X display: a message was printed
//   fw::SetBackend(std::move(backend));
//   MyApp app;                          // derived from fw::Application
//   int code = app.Run();               // Open, events, Close
//   fw::SetBackend(nullptr);
//   return code;
#pragma once

#include <memory>
#include <string>

#include "framework/Core.h"
#include "framework/ui/Backend.h"

namespace fw::gtk {

struct BackendOptions {
  // Names the single-instance application: a second start with the same id
  // hands over to the running one (which raises its front window) and ends.
  std::string AppId = kAppId;
  // Load the shipped font aliases (Resources/fonts.conf) at start-up.
  bool LoadFontAliases = true;
};

// Opens the X display and installs the message-box notifier. Nothing (and a
// message on standard error) when no X display can be opened.
std::unique_ptr<Backend> CreateBackend(const BackendOptions& options = {});

}  // namespace fw::gtk
