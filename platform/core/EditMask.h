#pragma once
// Edit masks: the text form "mask;save-literals;blank" that masked edits and
// display formats use, and the formatting of a value through one.
//
// The mask field holds input positions and literals:
//   0  digit (required)          9  digit (optional)
//   #  digit, "+" or "-"         L  letter (required)    l  letter (optional)
//   A  letter or digit (req.)    a  letter or digit (optional)
//   C  any character (req.)      c  any character (optional)
//   \  the next character is a literal
//   :  the time separator, /  the date separator (of the format settings)
//   _  a literal blank
//   >  upper case from here, <  lower case from here, <>  case as given
//   !  the value is aligned to the end: missing characters become leading
//      blanks (without "!" they become trailing blanks)
// Every other character is a literal. The second field is "0" when the value
// holds only the input characters; any other character (or an empty field)
// means that it holds the literals as well, and a literal met in the value
// before its place ends that section early (its missing characters become
// blanks). The third field is the single character an editor shows for a
// position not yet entered (default "_").
//
// Letters are the ASCII letters and every non-ASCII character; the value is
// read as UTF-8 characters.
#include <string>
#include <string_view>

#include "platform/core/Exceptions.h"
#include "platform/core/FormatSettings.h"

// A value that does not fit its mask (the mask itself is sound).
FOLIAN_DECLARE_EXCEPTION(EEditMaskMismatch, EConvertError)

// The value formatted by the mask: each input position takes the next
// character of the value (a blank where the value has run out), literals are
// inserted, case switches applied. A mask without a mask field gives the
// value unchanged.
//
// Raises EConvertError "Invalid edit mask '<mask>'" for a malformed mask (a
// "\" at the end of the mask field, a save-literals or blank field of more
// than one character), and EEditMaskMismatch "'<value>' does not fit
// the edit mask '<mask>'" for a value with more characters than the mask has
// positions or a character that its position does not allow (a blank is
// allowed everywhere).
std::string FormatMaskText(std::string_view aEditMask, std::string_view aValue,
                           const TFormatSettings& aSettings = *FormatSettings());
