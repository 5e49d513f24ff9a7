#pragma once
// The program folder (where quoll.ini, the forms folder and the working files
// are) and the temporary folder.
//
// The program folder is the folder of the executable (/proc/self/exe), unless
// the environment variable QUOLL_HOME names another. Start-up makes it the
// current directory, so that the ".\" paths of settings and forms mean it.
#include <string>

// The program folder, absolute, without a trailing slash. Found on the first
// call (QUOLL_HOME, else /proc/self/exe) unless set before. Thread-safe.
std::string ProgramFolder();

// The folder the first ProgramFolder() call settles on: QUOLL_HOME made
// absolute when it is set and not empty, else the executable's folder.
std::string DefaultProgramFolder();

// Makes the program folder the current directory; false when that fails.
bool ChangeToProgramFolder();

// Sets the program folder (tests, and a shell option); made absolute.
void SetProgramFolder(const std::string& folder);

// The temporary folder without a trailing slash: the one set with
// SetTempFolder, else $TMPDIR when it names a folder, else "/tmp".
std::string TempFolder();
// Sets the temporary folder; "" returns to the default. Answers the folder
// set before ("" when none was).
std::string SetTempFolder(const std::string& folder);
