// Every caption fits the room the layout gives it, measured with the font
// the window really draws in, nothing drawn overlaps, and Japanese file
// names still draw. The same cases run on screens scaled to 150 % and 200 %
// (window_scaled_tests), where the fonts are drawn at other sizes.

#include <QCheckBox>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QRawFont>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTest>
#include <QTextLayout>
#include <vector>

#include "tests/ui/window_fixture.h"

namespace zantor::ui::testing {
namespace {

class CaptionTest : public WindowTest {};

int TextWidth(const QWidget& control, const QString& text) {
  return control.fontMetrics().horizontalAdvance(text);
}

TEST_F(CaptionTest, EveryLabelEndsBeforeTheControlOnItsRight) {
  struct Case {
    const char* label;
    const char* right;  // nullptr: the client area's right edge
  };
  const Case cases[] = {
      {"Label1", "cmbTemplate"},
      {"lblCnt", nullptr},
      {"Label3", "edtOutputdir"},
      {"Label4", "edtPrefix"},
  };
  TForm1& form = Form();
  QWidget* client = form.centralWidget();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    auto* label = form.findChild<QLabel*>(QString::fromLatin1(c.label));
    ASSERT_NE(label, nullptr);
    const int end = c.right
                        ? form.findChild<QWidget*>(QString::fromLatin1(c.right))
                              ->geometry()
                              .left()
                        : client->width();
    const int room = end - label->geometry().left();
    EXPECT_LE(TextWidth(*label, label->text()), room)
        << label->text().toStdString() << " in " << room << " px of "
        << label->fontInfo().family().toStdString();
    // The label itself is as wide as its text and must not be clipped.
    EXPECT_GE(label->width(), TextWidth(*label, label->text()));
  }
}

TEST_F(CaptionTest, TheCheckBoxHoldsItsIndicatorAndTextBeforeTheStartNumber) {
  TForm1& form = Form();
  QCheckBox& box = *form.cbSeq;
  QStyleOptionButton option;
  option.initFrom(&box);
  option.text = box.text();
  const QRect indicator =
      box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box);
  const QRect contents =
      box.style()->subElementRect(QStyle::SE_CheckBoxContents, &option, &box);
  const int text_width = TextWidth(box, box.text());
  SCOPED_TRACE(box.fontInfo().family().toStdString());

  EXPECT_LE(indicator.right(), contents.left());
  EXPECT_LE(contents.left() + text_width, box.width())
      << "indicator and spacing " << contents.left() << " px, text "
      << text_width << " px, box " << box.width() << " px";
  // The start number's box lies a pixel into the check box's place; the text
  // must end before it.
  EXPECT_LE(box.geometry().left() + contents.left() + text_width,
            form.edtCnt->geometry().left());
}

// Where `control` draws, in the client area: a check box its indicator and
// text only (its box reaches under the start number's box); any other
// control its whole place.
QRect DrawnPlace(QWidget& control) {
  auto* box = qobject_cast<QCheckBox*>(&control);
  if (!box) return control.geometry();
  QStyleOptionButton option;
  option.initFrom(box);
  option.text = box->text();
  const QRect contents =
      box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
  return QRect(box->pos(), QSize(contents.left() + TextWidth(*box, box->text()),
                                 box->height()));
}

TEST_F(CaptionTest, NothingOverlapsAtTheLeastSizeNorInAGrownWindow) {
  TForm1& form = Form();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QSize least = form.size();
  for (const QSize growth : {QSize(0, 0), QSize(240, 160)}) {
    SCOPED_TRACE(growth.width());
    form.resize(least + growth);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.size() == least + growth; }));
    QWidget* client = form.centralWidget();
    std::vector<QWidget*> controls;
    for (QObject* child : client->children()) {
      auto* control = qobject_cast<QWidget*>(child);
      if (control && control->isVisible()) controls.push_back(control);
    }
    ASSERT_GE(controls.size(), 14u);
    for (size_t i = 0; i < controls.size(); ++i) {
      const QRect place = DrawnPlace(*controls[i]);
      EXPECT_TRUE(client->rect().contains(place))
          << controls[i]->objectName().toStdString();
      for (size_t j = i + 1; j < controls.size(); ++j) {
        EXPECT_FALSE(place.intersects(DrawnPlace(*controls[j])))
            << controls[i]->objectName().toStdString() << " and "
            << controls[j]->objectName().toStdString();
      }
    }
  }
}

TEST_F(CaptionTest, JapaneseNamesDrawWithoutMissingGlyphs) {
  const QString name = QStringLiteral("D:\\表示\\動画 ファイル①.mpg");
  QTextLayout layout(name, Form().font());
  layout.beginLayout();
  layout.createLine();
  layout.endLayout();
  int glyphs = 0;
  for (const QGlyphRun& run : layout.glyphRuns()) {
    for (quint32 index : run.glyphIndexes()) {
      EXPECT_NE(index, 0u) << run.rawFont().familyName().toStdString();
      ++glyphs;
    }
  }
  EXPECT_EQ(glyphs, name.size());
}

}  // namespace
}  // namespace zantor::ui::testing
