#include "platform/forms/SongTi.h"

QStringList SongTi::families()
{
    return {
        // The designed face; its file also registers the name "宋体".
        QStringLiteral("SimSun"),
        // Other Song faces. AR PL UMing draws Latin letters half an em wide and sets the
        // full-width colon at the left of its em, as SimSun does. Its simplified-Chinese
        // member is named: the family's bare name would let fontconfig choose the Taiwan
        // or Hong Kong member by language, with other glyph forms.
        QStringLiteral("AR PL UMing CN"),
        QStringLiteral("Noto Serif CJK SC"),
        // The last resort: a sans face with every Chinese character.
        QStringLiteral("WenQuanYi Zen Hei"),
    };
}

QFont SongTi::font(int pixelSize, bool bold)
{
    QFont font;
    font.setFamilies(families());
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}
