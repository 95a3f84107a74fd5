/*
 * Routes the free MessageBox and Beep calls to whichever notifier is installed. With none
 * installed, a default prints messages to standard error and ignores beeps. A RecordingNotifier
 * keeps the pointer installed before it, which may be null, and reinstalls it when it is
 * destroyed.
 */
#include "framework/Notifier.h"

#include <cstdio>

namespace fw {
namespace {

class StderrNotifier : public Notifier {
 public:
  void MessageBox(const std::string& text) override { std::fprintf(stderr, "%s\n", text.c_str()); }
  void Beep() override {}
};

StderrNotifier& DefaultNotifier() {
  static StderrNotifier n;
  return n;
}

Notifier*& Installed() {
  static Notifier* n = nullptr;
  return n;
}

}  // namespace

Notifier& CurrentNotifier() { return Installed() ? *Installed() : DefaultNotifier(); }
void SetNotifier(Notifier* notifier) { Installed() = notifier; }
void MessageBox(const std::string& text) { CurrentNotifier().MessageBox(text); }
void Beep() { CurrentNotifier().Beep(); }

RecordingNotifier::RecordingNotifier() : previous_(Installed()) { SetNotifier(this); }
RecordingNotifier::~RecordingNotifier() { SetNotifier(previous_); }

}  // namespace fw
