// The few messages the player sees, and the beep. The backend installs a
// notifier that shows a real message box, titled with the program's name;
// tests install a recorder.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace fw {

class Notifier {
 public:
  virtual ~Notifier() = default;
  virtual void MessageBox(const std::string& text) = 0;
  virtual void Beep() = 0;
};

// The notifier in force (never null: a default one writes to standard error).
Notifier& CurrentNotifier();
// Installs a notifier (not owned); nullptr restores the default.
void SetNotifier(Notifier* notifier);

void MessageBox(const std::string& text);
void Beep();

// Keeps every message and counts beeps; installs itself while it lives.
class RecordingNotifier : public Notifier {
 public:
  RecordingNotifier();
  ~RecordingNotifier() override;
  void MessageBox(const std::string& text) override { messages.push_back(text); events.push_back("message:" + text); }
  void Beep() override { ++beeps; events.push_back("beep"); }

  std::vector<std::string> messages;
  std::vector<std::string> events;  // beeps and messages in their order
  int beeps = 0;

 private:
  Notifier* previous_;
};

// While it lives, passes on only the first message (and the first beep) to
// the notifier that was in force: a damaged list of thousands of entries
// must not bury the player under one message box per entry.
class FirstMessageOnly : public Notifier {
 public:
  FirstMessageOnly() : previous_(&CurrentNotifier()) { SetNotifier(this); }
  ~FirstMessageOnly() override { SetNotifier(previous_); }
  FirstMessageOnly(const FirstMessageOnly&) = delete;
  FirstMessageOnly& operator=(const FirstMessageOnly&) = delete;

  void MessageBox(const std::string& text) override {
    if (shownMessage_) return;
    shownMessage_ = true;
    previous_->MessageBox(text);
  }
  void Beep() override {
    if (beeped_) return;
    beeped_ = true;
    previous_->Beep();
  }

 private:
  Notifier* previous_;
  bool shownMessage_ = false;
  bool beeped_ = false;
};

}  // namespace fw
