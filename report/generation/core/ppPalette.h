#pragma once
// The report components a layout designer places, on its component palette:
// labels, memos, rich texts, variables, images, shapes, lines, the
// data-aware components, regions, subreports and page breaks. They are
// registered with the component-class registry (report/model/ppRegComp.h),
// page, position and hint each, when the program starts, and unregistered
// when it ends; the registry also makes them known to layout streams. The
// barcodes, a layer above, register their own places in their units.

// Names the registration, so that a program using report components keeps
// it (and every component class it names). The component base calls it.
void ppPaletteStartup();
