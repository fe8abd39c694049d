#pragma once
// Opening a file with the application the user's desktop has set up for its
// type, as a double click in the file manager does: through the desktop's
// opener, xdg-open, found on the PATH. The desktop's type database, xdg-mime,
// tells beforehand whether an application is set up for the file's type.
#include <string>

enum class TDesktopOpenResult {
  Started,        // the opener runs, on its own
  NoOpener,       // xdg-open is not installed
  NoApplication,  // no application is set up for the file's type
  Failed          // the opener could not be started
};

struct TDesktopOpen {
  TDesktopOpenResult Result = TDesktopOpenResult::Failed;
  // What to tell the user when the file is not opened (empty when started).
  std::string Message;
};

// Starts the opener on aFileName, detached in the file's folder: it is never
// waited for and outlives the program. Before it, xdg-mime is asked for the
// file's type and the application set up for that type; when it names none,
// the opener is not started. Without xdg-mime the opener is started anyway.
TDesktopOpen OpenWithDesktop(const std::string& aFileName);
