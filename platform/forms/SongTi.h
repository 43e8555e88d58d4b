#pragma once

#include <QFont>
#include <QStringList>

// The windows' designed Chinese face, "宋体" (SimSun), a Song face. Named alone, a face
// that is not installed is left to fontconfig, which picks another face for each language
// in LANG, with other widths, so captions placed for the designed face ran into their
// neighbours outside a Chinese locale. The font names its stand-ins explicitly instead:
// SimSun where it is installed, else one installed Song (Ming) face, the same in every
// locale; a sans face comes last.
namespace SongTi {
// The faces in the order they are tried.
QStringList families();
// The face at `pixelSize` pixels, bold or not.
QFont font(int pixelSize, bool bold = false);
} // namespace SongTi
