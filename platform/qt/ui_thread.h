#pragma once
// Running work on the Qt user-interface thread from any thread.
#include <functional>

// true on the thread that runs the QApplication (also before one exists,
// when there is nothing to marshal to).
bool OnUiThread();

// Runs work on the user-interface thread and returns when it is done: at once
// on that thread, else through a blocking queued call (the UI thread must be
// running its event loop, as it always is while the program runs).
void RunOnUiThread(const std::function<void()>& work);
