#include "ui/window_font.h"

#include <QStringList>

namespace zantor::ui {

QFont WindowFont() {
  QFont font;
  // The proportional Gothic face of Japanese Windows where it is installed.
  // Elsewhere a narrower Latin face, as every caption must fit the room the
  // layout gives it (IPA P Gothic is a pixel too wide for "output dir"):
  // Liberation Sans on Linux, Tahoma, which Windows and Wine both ship, on
  // Windows. Qt takes a glyph the face lacks from the next family that has
  // it, so Japanese file names still draw in a Gothic face.
  font.setFamilies(
      {QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("MS PGothic"),
       QStringLiteral("Liberation Sans"), QStringLiteral("Tahoma"),
       QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(12);
  return font;
}

}  // namespace zantor::ui
