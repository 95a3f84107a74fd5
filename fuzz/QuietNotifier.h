// Messages and beeps of the readers go nowhere while fuzzing (a recorder
// would grow with every input).
#pragma once

#include <string>

#include "framework/Notifier.h"

class QuietNotifier : public fw::Notifier {
 public:
  void MessageBox(const std::string&) override {}
  void Beep() override {}
};

// Installs one quiet notifier for the whole run.
inline void SilenceMessages() {
  static QuietNotifier quiet;
  fw::SetNotifier(&quiet);
}
