#pragma once
// Start-up of the report windows: installs the window-backed user interface
// for the engine and lists the preview window, the standard preview plug-in
// and the print, cancel, no-data, auto-search and template dialogs in the
// engine's registries. The program calls it once before it prints; a call made again
// changes nothing, and a form another unit registered first stays.
void ppPreviewStartup();
