// The MaxiCode tables: the code sets A to E and the module grid.
#include "report/barcode/ppQvMaxiCodeTables.h"

#include <array>

#include "report/barcode/ppQv2DBarC.h"

namespace {

// Each set as its 64 values in order: the byte a value stands for, or -1
// for a value that is no byte (27 ECI, 31 numeric shift, the pads, shifts
// and latches). Carriage return is written in set A only.
constexpr Integer kNo = -1;
// The reader's FS, GS and RS escapes yield these three bytes. All five sets hold them, so they
// cause no switch: at values 28 to 30 in sets A to D, and at 32 to 34 in E, where 28 is the pad.
constexpr Integer kFS = 0x1C, kGS = 0x1D, kRS = 0x1E;

using TSetValues = std::array<Integer, 64>;

// Set A, in which PutMessage begins each message. From value 32 to 58 the value equals the ASCII
// code, except that 33 is the pad and no character. Letters are their code less 64, so 'A' (65) is
// 1.
constexpr TSetValues MakeSetA() {
  TSetValues s{};
  // The array starts zeroed, and 0 is itself a byte that set E encodes. Without this fill the
  // unused values would be taken for byte 0 when TLookup turns the set round.
  for (auto& v : s) v = kNo;
  s[0] = 0x0D;
  for (Integer i = 0; i < 26; ++i) s[1 + i] = 'A' + i;
  s[28] = kFS, s[29] = kGS, s[30] = kRS;
  s[32] = ' ';
  const char* punctuation = "\"#$%&'()*+,-./";  // 34..47
  // The loop ends at the string's terminating zero, so the 14 characters must stay in this order
  // to fill exactly 34 to 47. One more would run into the digits at 48.
  for (Integer i = 0; punctuation[i]; ++i) s[34 + i] = static_cast<unsigned char>(punctuation[i]);
  for (Integer i = 0; i < 10; ++i) s[48 + i] = '0' + i;
  s[58] = ':';
  return s;
}

// Set B holds lower case and the ASCII marks that A lacks. Space, comma, full stop, slash and
// colon are in both sets, so lower-case text can use them without leaving B. Digits are not, so
// "a1" needs a switch back to A.
constexpr TSetValues MakeSetB() {
  TSetValues s{};
  for (auto& v : s) v = kNo;
  s[0] = '`';
  for (Integer i = 0; i < 26; ++i) s[1 + i] = 'a' + i;
  s[28] = kFS, s[29] = kGS, s[30] = kRS;
  s[32] = '{';
  // The hex escape ends at the semicolon because that is no hex digit; a character such as 'A'
  // placed right after it would be absorbed into the escape. Space sits at 47 here, not at 32 as
  // in set A.
  const char* symbols = "}~\x7F;<=>?[\\]^_ ,./:@!|";  // 34..54
  for (Integer i = 0; symbols[i]; ++i) s[34 + i] = static_cast<unsigned char>(symbols[i]);
  return s;
}

// Sets C and D: 27 letters at 0..26, the separators, from 32 on the
// characters of aMore and then a run of codes from aRunFirst up to value 57,
// space at 59.
template <size_t N>
constexpr TSetValues MakeSetCD(Integer aLetterFirst, const Integer (&aMore)[N], Integer aRunFirst) {
  TSetValues s{};
  for (auto& v : s) v = kNo;
  // The run crosses from letters into whatever follows in Latin-1 order: 0xC0 to 0xDA for set C,
  // 0xE0 to 0xFA for set D. The remaining five codes of each block open aMore.
  for (Integer i = 0; i < 27; ++i) s[static_cast<size_t>(i)] = aLetterFirst + i;
  s[28] = kFS, s[29] = kGS, s[30] = kRS;
  for (size_t i = 0; i < N; ++i) s[32 + i] = aMore[i];
  // The run starts where aMore ends, so the length of aMore decides how many codes it takes. C has
  // 16 entries, leaving 48 to 57 for 0x80 to 0x89; D has 15, leaving 47 to 57 for 0x8A to 0x94.
  // Adding or dropping an entry shifts every later value of the set.
  for (size_t v = 32 + N; v <= 57; ++v) s[v] = aRunFirst + static_cast<Integer>(v - (32 + N));
  // 58 is passed over because in sets C, D and E it is the latch to A.
  s[59] = ' ';
  return s;
}

constexpr Integer kMoreC[] = {0xDB, 0xDC, 0xDD, 0xDE, 0xDF, 0xAA, 0xAC, 0xB1,
                               0xB2, 0xB3, 0xB5, 0xB9, 0xBA, 0xBC, 0xBD, 0xBE};
constexpr Integer kMoreD[] = {0xFB, 0xFC, 0xFD, 0xFE, 0xFF, 0xA1, 0xA8, 0xAB, 0xAF, 0xB0, 0xB4, 0xB7, 0xB8, 0xBB, 0xBF};

// Set E takes the control codes and the Latin-1 signs that C and D leave out. Its values 0 to 26
// are the bytes themselves.
constexpr TSetValues MakeSetE() {
  TSetValues s{};
  for (auto& v : s) v = kNo;
  for (Integer i = 0; i < 27; ++i) s[i] = i;
  // PutMessage tries the current set first, so an entry here would encode a carriage return as 13
  // while in E, instead of switching to A for value 0.
  s[13] = kNo;  // carriage return: set A
  // Escape cannot follow on at 27, its own code, because that value is the ECI codeword.
  s[30] = 0x1B;
  s[32] = kFS, s[33] = kGS, s[34] = kRS;
  const Integer more[] = {0x1F, 0x9F, 0xA0, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA9, 0xAD, 0xAE, 0xB6};  // 35..47
  for (Integer i = 0; i < 13; ++i) s[35 + i] = more[i];
  // Gives 0x95 to 0x9E, carrying on from the run that ends at 0x94 in set D.
  for (Integer v = 48; v <= 57; ++v) s[v] = 0x95 + (v - 48);
  s[59] = ' ';
  return s;
}

// The order must match TppMaxiCodeSet, whose value is the index here. Together the sets cover all
// 256 bytes, and PutMessage relies on it: for a byte in no set it would fall back to A and write
// the -1 as a codeword.
constexpr std::array<TSetValues, kMaxiCodeSetCount> kSets = {
    MakeSetA(),
    MakeSetB(),
    MakeSetCD(0xC0, kMoreC, 0x80),
    MakeSetCD(0xE0, kMoreD, 0x8A),
    MakeSetE(),
};

// The sets turned round: byte to value.
struct TLookup {
  // Signed, so that -1 can mark a byte the set lacks; 0 will not do, being a real value such as
  // carriage return in set A.
  std::array<std::array<signed char, 256>, kMaxiCodeSetCount> value{};
  TLookup() {
    for (auto& set : value) set.fill(-1);
    for (size_t s = 0; s < kSets.size(); ++s)
      for (Integer v = 0; v < 64; ++v)
        if (const Integer b = kSets[s][static_cast<size_t>(v)]; b >= 0)
          value[s][static_cast<size_t>(b)] = static_cast<signed char>(v);
  }
};

// The symbol character placement: 33 rows of 30 places, each the module's
// bit number p (bit 5 - (p - 1) mod 6 of codeword (p - 1) div 6), -1 for
// the 13 places always dark, 0 for the places never dark (under the finder
// and at the ends of the short rows).
constexpr std::array<std::array<short, 30>, 33> kGrid = {{
    {{122, 121, 128, 127, 134, 133, 140, 139, 146, 145, 152, 151, 158, 157, 164,
      163, 170, 169, 176, 175, 182, 181, 188, 187, 194, 193, 200, 199,  -1,  -1}},
    {{124, 123, 130, 129, 136, 135, 142, 141, 148, 147, 154, 153, 160, 159, 166,
      165, 172, 171, 178, 177, 184, 183, 190, 189, 196, 195, 202, 201, 817,   0}},
    {{126, 125, 132, 131, 138, 137, 144, 143, 150, 149, 156, 155, 162, 161, 168,
      167, 174, 173, 180, 179, 186, 185, 192, 191, 198, 197, 204, 203, 819, 818}},
    {{284, 283, 278, 277, 272, 271, 266, 265, 260, 259, 254, 253, 248, 247, 242,
      241, 236, 235, 230, 229, 224, 223, 218, 217, 212, 211, 206, 205, 820,   0}},
    {{286, 285, 280, 279, 274, 273, 268, 267, 262, 261, 256, 255, 250, 249, 244,
      243, 238, 237, 232, 231, 226, 225, 220, 219, 214, 213, 208, 207, 822, 821}},
    {{288, 287, 282, 281, 276, 275, 270, 269, 264, 263, 258, 257, 252, 251, 246,
      245, 240, 239, 234, 233, 228, 227, 222, 221, 216, 215, 210, 209, 823,   0}},
    {{290, 289, 296, 295, 302, 301, 308, 307, 314, 313, 320, 319, 326, 325, 332,
      331, 338, 337, 344, 343, 350, 349, 356, 355, 362, 361, 368, 367, 825, 824}},
    {{292, 291, 298, 297, 304, 303, 310, 309, 316, 315, 322, 321, 328, 327, 334,
      333, 340, 339, 346, 345, 352, 351, 358, 357, 364, 363, 370, 369, 826,   0}},
    {{294, 293, 300, 299, 306, 305, 312, 311, 318, 317, 324, 323, 330, 329, 336,
      335, 342, 341, 348, 347, 354, 353, 360, 359, 366, 365, 372, 371, 828, 827}},
    {{410, 409, 404, 403, 398, 397, 392, 391,  80,  79,  -1,  -1,  14,  13,  38,
       37,   3,   0,  45,  44, 110, 109, 386, 385, 380, 379, 374, 373, 829,   0}},
    {{412, 411, 406, 405, 400, 399, 394, 393,  82,  81,  41,  -1,  16,  15,  40,
       39,   4,   0,   0,  46, 112, 111, 388, 387, 382, 381, 376, 375, 831, 830}},
    {{414, 413, 408, 407, 402, 401, 396, 395,  84,  83,  42,   0,   0,   0,   0,
        0,   6,   5,  48,  47, 114, 113, 390, 389, 384, 383, 378, 377, 832,   0}},
    {{416, 415, 422, 421, 428, 427, 104, 103,  56,  55,  17,   0,   0,   0,   0,
        0,   0,   0,  21,  20,  86,  85, 434, 433, 440, 439, 446, 445, 834, 833}},
    {{418, 417, 424, 423, 430, 429, 106, 105,  58,  57,   0,   0,   0,   0,   0,
        0,   0,   0,  23,  22,  88,  87, 436, 435, 442, 441, 448, 447, 835,   0}},
    {{420, 419, 426, 425, 432, 431, 108, 107,  60,  59,   0,   0,   0,   0,   0,
        0,   0,   0,   0,  24,  90,  89, 438, 437, 444, 443, 450, 449, 837, 836}},
    {{482, 481, 476, 475, 470, 469,  49,  -1,  31,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   1,  54,  53, 464, 463, 458, 457, 452, 451, 838,   0}},
    {{484, 483, 478, 477, 472, 471,  50,   0,  -1,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   0,  -1,   0, 466, 465, 460, 459, 454, 453, 840, 839}},
    {{486, 485, 480, 479, 474, 473,  52,  51,  32,   0,   0,   0,   0,   0,   0,
        0,   0,   0,   0,   2,  -1,  43, 468, 467, 462, 461, 456, 455, 841,   0}},
    {{488, 487, 494, 493, 500, 499,  98,  97,  62,  61,   0,   0,   0,   0,   0,
        0,   0,   0,   0,  27,  92,  91, 506, 505, 512, 511, 518, 517, 843, 842}},
    {{490, 489, 496, 495, 502, 501, 100,  99,  64,  63,   0,   0,   0,   0,   0,
        0,   0,   0,  29,  28,  94,  93, 508, 507, 514, 513, 520, 519, 844,   0}},
    {{492, 491, 498, 497, 504, 503, 102, 101,  66,  65,  18,   0,   0,   0,   0,
        0,   0,   0,  19,  30,  96,  95, 510, 509, 516, 515, 522, 521, 846, 845}},
    {{560, 559, 554, 553, 548, 547, 542, 541,  74,  73,  33,   0,   0,   0,   0,
        0,   0,  11,  68,  67, 116, 115, 536, 535, 530, 529, 524, 523, 847,   0}},
    {{562, 561, 556, 555, 550, 549, 544, 543,  76,  75,  -1,   0,   8,   7,  36,
       35,  12,  -1,  70,  69, 118, 117, 538, 537, 532, 531, 526, 525, 849, 848}},
    {{564, 563, 558, 557, 552, 551, 546, 545,  78,  77,  -1,  34,  10,   9,  26,
       25,   0,  -1,  72,  71, 120, 119, 540, 539, 534, 533, 528, 527, 850,   0}},
    {{566, 565, 572, 571, 578, 577, 584, 583, 590, 589, 596, 595, 602, 601, 608,
      607, 614, 613, 620, 619, 626, 625, 632, 631, 638, 637, 644, 643, 852, 851}},
    {{568, 567, 574, 573, 580, 579, 586, 585, 592, 591, 598, 597, 604, 603, 610,
      609, 616, 615, 622, 621, 628, 627, 634, 633, 640, 639, 646, 645, 853,   0}},
    {{570, 569, 576, 575, 582, 581, 588, 587, 594, 593, 600, 599, 606, 605, 612,
      611, 618, 617, 624, 623, 630, 629, 636, 635, 642, 641, 648, 647, 855, 854}},
    {{728, 727, 722, 721, 716, 715, 710, 709, 704, 703, 698, 697, 692, 691, 686,
      685, 680, 679, 674, 673, 668, 667, 662, 661, 656, 655, 650, 649, 856,   0}},
    {{730, 729, 724, 723, 718, 717, 712, 711, 706, 705, 700, 699, 694, 693, 688,
      687, 682, 681, 676, 675, 670, 669, 664, 663, 658, 657, 652, 651, 858, 857}},
    {{732, 731, 726, 725, 720, 719, 714, 713, 708, 707, 702, 701, 696, 695, 690,
      689, 684, 683, 678, 677, 672, 671, 666, 665, 660, 659, 654, 653, 859,   0}},
    {{734, 733, 740, 739, 746, 745, 752, 751, 758, 757, 764, 763, 770, 769, 776,
      775, 782, 781, 788, 787, 794, 793, 800, 799, 806, 805, 812, 811, 861, 860}},
    {{736, 735, 742, 741, 748, 747, 754, 753, 760, 759, 766, 765, 772, 771, 778,
      777, 784, 783, 790, 789, 796, 795, 802, 801, 808, 807, 814, 813, 862,   0}},
    {{738, 737, 744, 743, 750, 749, 756, 755, 762, 761, 768, 767, 774, 773, 780,
      779, 786, 785, 792, 791, 798, 797, 804, 803, 810, 809, 816, 815, 864, 863}},
}};

}  // namespace

// Gives the value of aByte in aSet, or -1 when the set lacks it. For 'a' that is -1 in set A and 1
// in set B, so from A the encoder writes a switch and then 1. aSet is used as an index unchecked
// and must be one of the five sets.
Integer ppMaxiCodeSetValue(TppMaxiCodeSet aSet, Byte aByte) {
  // Built once, on the first call, and only read afterwards.
  static const TLookup lookup;
  return lookup.value[static_cast<size_t>(aSet)][aByte];
}

// The sign tells PaintSymbol what to do: negative is dark, 0 is left unpainted, and a positive p
// is looked up in the codewords. Row 0, column 0 holds 122, so (122 - 1) / 6 gives codeword 20 and
// 121 mod 6 = 1 gives bit 4. The highest, 864, is bit 0 of codeword 143.
Integer ppMaxiCodeGrid(Integer aRow, Integer aColumn) {
  // A place outside the symbol answers 0, the same as one that is never dark.
  if (aRow < 0 || aRow >= 33 || aColumn < 0 || aColumn >= 30) return 0;
  return kGrid[static_cast<size_t>(aRow)][static_cast<size_t>(aColumn)];
}
