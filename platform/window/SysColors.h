#pragma once
// System colours, metrics and fonts of the window layer. Colours live in the
// process's system-colour table of platform/graphics (GetSysColor,
// SetSysColor); this unit adds the metrics (sizes of frames, edges, scroll
// bars, captions, menu check marks ...) and the system fonts (menu, caption,
// status ...). Production fills the tables from the GUI style and palette on
// first use; tests fix them to known values (TFixedSystemLook).
//
// Colour values of the toolbar layer are TColor values: the sign bit set
// means a system colour whose low byte is the index, clNone (0x1FFFFFFF)
// means no colour, anything else is 0x00BBGGRR.
#include <string>

#include "platform/graphics/Graphics.h"

// ---- metrics ----------------------------------------------------------------------
// Indexes of GetSystemMetrics (values of this layer's own).
inline constexpr Integer SM_CXSCREEN = 0, SM_CYSCREEN = 1, SM_CXVSCROLL = 2, SM_CYHSCROLL = 3,
                         SM_CYCAPTION = 4, SM_CXBORDER = 5, SM_CYBORDER = 6,
                         SM_CXDLGFRAME = 7, SM_CYDLGFRAME = 8, SM_CYVTHUMB = 9,
                         SM_CXHTHUMB = 10, SM_CXICON = 11, SM_CYICON = 12, SM_CXCURSOR = 13,
                         SM_CYCURSOR = 14, SM_CYMENU = 15, SM_CXFULLSCREEN = 16,
                         SM_CYFULLSCREEN = 17, SM_CYVSCROLL = 18, SM_CXHSCROLL = 19,
                         SM_SWAPBUTTON = 20, SM_CXMIN = 21, SM_CYMIN = 22, SM_CXSIZE = 23,
                         SM_CYSIZE = 24, SM_CXFRAME = 25, SM_CYFRAME = 26,
                         SM_CXDOUBLECLK = 27, SM_CYDOUBLECLK = 28, SM_MENUDROPALIGNMENT = 29,
                         SM_CXEDGE = 30, SM_CYEDGE = 31, SM_CXSMICON = 32, SM_CYSMICON = 33,
                         SM_CYSMCAPTION = 34, SM_CXSMSIZE = 35, SM_CYSMSIZE = 36,
                         SM_CXMENUSIZE = 37, SM_CYMENUSIZE = 38, SM_CXMENUCHECK = 39,
                         SM_CYMENUCHECK = 40, SM_CXDRAG = 41, SM_CYDRAG = 42;
// The same sizes under their other names.
inline constexpr Integer SM_CXFIXEDFRAME = SM_CXDLGFRAME, SM_CYFIXEDFRAME = SM_CYDLGFRAME,
                         SM_CXSIZEFRAME = SM_CXFRAME, SM_CYSIZEFRAME = SM_CYFRAME;
inline constexpr Integer SysMetricCount = 43;

// The metric's value; 0 for an unknown index.
Integer GetSystemMetrics(Integer index);
// Replaces one metric (tests); ResetSystemMetrics goes back to what the
// style gives.
void SetSystemMetric(Integer index, Integer value);
void ResetSystemMetrics();

// ---- fonts -------------------------------------------------------------------------
enum TSystemFontKind { sfMenu, sfCaption, sfSmallCaption, sfStatus, sfMessage, sfIcon };
inline constexpr int SystemFontKindCount = 6;

// Copies the system font of that kind into `font` (name, height, style,
// charset; colour clWindowText).
void GetSystemFont(TSystemFontKind kind, TFont& font);
void SetSystemFont(TSystemFontKind kind, const TFont& font);
void ResetSystemFonts();

// True when a font family of that name is installed (vertical "@" faces
// never are).
bool FontFamilyExists(const std::string& face);

// ---- colours -----------------------------------------------------------------------
inline bool IsSysColor(TColor c) { return c < 0; }
// The RGB value of a colour of the toolbar encoding: system colours through
// the table, others as they are. clNone answers false (nothing to draw).
bool ResolveColor(TColor c, Integer& rgb);

// Fixes every system colour, metric and font to the classic values below for
// the object's life, then puts the tables back as the style gives them
// (tests): button face (212,208,200), shadow (128,128,128), highlight
// white, dark shadow (64,64,64), light (212,208,200), window white, window
// text black, menu (212,208,200), menu text black, highlight (10,36,106),
// highlight text white, gray text (128,128,128); metrics: border 1, edge 2,
// fixed frame 3, sizing frame 4, scroll bars 16, caption 19, small caption
// 15, menu 19, menu check marks 13 x 13, caption buttons 18 x 18 (small
// 12 x 14), screen 1024 x 768, drop alignment 0; fonts: "Arial" 8 points
// (menu, status, message, icon, small caption), bold for the caption.
class TFixedSystemLook {
 public:
  TFixedSystemLook();
  ~TFixedSystemLook();
  TFixedSystemLook(const TFixedSystemLook&) = delete;
  TFixedSystemLook& operator=(const TFixedSystemLook&) = delete;
};
