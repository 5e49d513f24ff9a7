/*
 * Installs the three members as current services, remembers the previous ones and restores them in
 * reverse order.
 */
#include "platform/qt/qt_standins.h"

QtStandins::QtStandins()
    : previousDesktop_(SetDesktop(&desktop)),
      previousPasswords_(SetPasswordPrompt(&passwords)),
      previousInfoBox_(SetInfoBox(&infoBox)) {}

QtStandins::~QtStandins() {
  SetInfoBox(previousInfoBox_);
  SetPasswordPrompt(previousPasswords_);
  SetDesktop(previousDesktop_);
}
