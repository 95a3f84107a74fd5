/*
 * Wraps the installed backend's modal dialogs. For a message dialog, the backend's DialogAnswer is
 * turned back into the address of the matching button member. File dialogs pass straight through
 * to the backend.
 */
#include "framework/ui/Dialogs.h"

#include "framework/Core.h"
#include "framework/ui/Backend.h"

namespace fw {

MessageDialog::MessageDialog() {
  Title = kAppName;
  ActionButton = {"OK", true};
  CancelButton = {"Cancel", false};
  AlternateActionButton = {"Don't Save", false};
}

namespace {
// Cancel, and any value not listed, falls through to CancelButton, so the result is never null.
MessageDialogButton* Answer(MessageDialog& d, DialogAnswer a) {
  switch (a) {
    case DialogAnswer::Action: return &d.ActionButton;
    case DialogAnswer::Alternate: return &d.AlternateActionButton;
    case DialogAnswer::Cancel: break;
  }
  return &d.CancelButton;
}
}  // namespace

MessageDialogButton* MessageDialog::ShowModal() { return Answer(*this, CurrentBackend().ShowMessageDialog(*this, nullptr)); }

MessageDialogButton* MessageDialog::ShowModalWithin(Window& parent) {
  return Answer(*this, CurrentBackend().ShowMessageDialog(*this, &parent));
}

std::optional<std::filesystem::path> GetOpenFile(const FileDialogOptions& options) {
  return CurrentBackend().ShowOpenFileDialog(options);
}

std::optional<std::filesystem::path> GetSaveFile(const FileDialogOptions& options) {
  return CurrentBackend().ShowSaveFileDialog(options);
}

}  // namespace fw
