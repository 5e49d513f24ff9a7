#pragma once
// The application: start-up in its fixed order, the message loop, the exit.
// Answers the program's exit code.
int RunApplication(int argc, char** argv);
