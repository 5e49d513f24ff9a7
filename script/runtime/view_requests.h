#pragma once
// The records the runtime functions hand to the form view with the view
// commands VCMD_OPENURL (BrowserLoadURL) and VCMD_SETUIFLAG
// (AttributeSetData), sent synchronously as the command's parameter, and the
// view's answer to VCMD_OPENURL.
#include <cstdint>

#include "foundation/words.h"

class ViewWindow;

// VCMD_OPENURL: the web address a script wants opened, and its target
// (which the view does not use).
struct OpenUrlRequest {
  const char* address = nullptr;
  const char* target = nullptr;
};

// VCMD_SETUIFLAG: a user-interface switch ("UI_FILE_SAVE" ...), its value
// (locks the command when its number is 0) and the mode (always 1).
struct UiFlagRequest {
  const char* name = nullptr;
  const char* value = nullptr;
  std::int32_t mode = 1;
};

// The question the view asks before it opens a script's web address; the
// address follows it on a line of its own, so that the user sees where the
// form wants to go.
inline constexpr char ASK_OPEN_URL[] =
    "Von diesem Formular aus soll eine Webadresse aufgerufen werden. Darf QUOLL nun Ihren "
    "Internetbrowser öffnen um darin die vorgesehene Zielseite zu laden?";
inline constexpr char CAPTION_OPEN_URL[] = "Verbindung ins Web";

// What the view does with VCMD_OPENURL: no request or no address answers 0;
// otherwise the question (with the address) is asked over owner, and on Yes
// the address is handed to the desktop opener, which opens http and https
// addresses only (platform/desktop.h). Answers 1 when the question was asked.
Word AnswerOpenUrlRequest(const ViewWindow* owner, const OpenUrlRequest* request);
