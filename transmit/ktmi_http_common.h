#pragma once
// The steps the two HTTP workers share.
#include <string_view>

#include "transmit/ktmi_block.h"

// Checks the names before anything is sent: an empty transponder (also when
// the connection goes to a proxy), an empty process, or a transponder or
// process name that may not go into a request (HttpNameIsSendable) ends the
// worker (KTMI_STATUS_ABORT) and answers false.
bool KtmiCheckHttpNames(KtmiSharedBlock& block);

// Reads the reply keys of content and ends the worker: fewer than four keys
// KTMI_ERR_BAD_COMMIT (false); otherwise PAR, KTSUID, TS and the commit text
// are stored and the worker ends refused (the COMMIT value is not "YES",
// logged with refusedWhat, or the value itself when refusedWhat is null) or
// accepted (logging successText); true.
bool KtmiFinishHttpReply(KtmiSharedBlock& block, std::string_view content, const char* refusedWhat,
                         const char* successText);
