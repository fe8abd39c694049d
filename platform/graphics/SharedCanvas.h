#pragma once
// A canvas that draws on another canvas's device: every drawing operation,
// measurement of device capabilities and pixel read goes to the device the
// source canvas has at that moment, so the canvas follows the source when
// the source changes devices (a printer context moving from page to page).
// The canvas keeps its own font, pen, brush and clip rectangle.
class TCanvas;

// Binds aCanvas to aSource's device (making the source's device when it has
// none yet); nullptr detaches aCanvas. aSource must outlive the binding:
// detach before freeing it.
void ShareCanvasDevice(TCanvas& aCanvas, TCanvas* aSource);
