// Message dialogs and file dialogs. All are modal: the call returns the
// user's answer.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace fw {

class Window;

struct MessageDialogButton {
  std::string Caption;
  bool Visible = true;
};

class MessageDialog {
 public:
  MessageDialog();  // action "OK" shown; cancel "Cancel" and alternate "Don't Save" hidden

  std::string Title;  // the program's name unless set
  std::string Message;
  std::string Explanation;
  MessageDialogButton ActionButton;
  MessageDialogButton CancelButton;
  MessageDialogButton AlternateActionButton;

  // Application-modal. Returns the pressed button (the address of one of
  // the three members), so callers compare with &dialog.ActionButton.
  MessageDialogButton* ShowModal();
  // Modal to the window (attached to it and centred on it).
  MessageDialogButton* ShowModalWithin(Window& parent);
};

// What the backend answers for a message dialog.
enum class DialogAnswer { Action, Cancel, Alternate };

struct FileDialogOptions {
  std::string Title;
  std::string Filter;       // "" for every file
  std::string DefaultName;  // save dialogs: the suggested file name
  std::filesystem::path InitialFolder;
};

// The chosen file, or nothing when the user cancelled.
std::optional<std::filesystem::path> GetOpenFile(const FileDialogOptions& options = {});
std::optional<std::filesystem::path> GetSaveFile(const FileDialogOptions& options = {});

}  // namespace fw
