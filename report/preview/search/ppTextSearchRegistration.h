#pragma once
// Start-up of the text search: the find-text pane as the preview's search
// pane, "Full Search" in the engine registry, the text highlighter for text
// commands, the rich-text highlighter for rich-text commands and the
// toolbox. The program calls it once at start-up, beside
// ppPreviewStartup (the preview may not reach this room itself); a second
// call changes nothing. Everything is taken out again when the program
// ends.
void ppRegisterTextSearch();
// Takes the registrations out again (the program's end does it too).
void ppUnRegisterTextSearch();
