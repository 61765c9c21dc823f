// The Qt test support draws every test's text in its own font, whatever fonts the machine has:
// the families the views ask for by name, with any style hint, and the application's default
// all come out as the registered test font.

#include "tests/support-qt/qt_test_environment.h"

#include <QFont>
#include <QFontInfo>
#include <QWidget>

#include <gtest/gtest.h>

TEST(TestFont, FamiliesTheViewsAskForAreDrawnInTheTestFont)
{
    const QString family = TestFontFamily();
    ASSERT_FALSE(family.isEmpty());
    for (const QString& name : TestFontSubstitutedFamilies()) {
        for (QFont::StyleHint hint : {QFont::AnyStyle, QFont::SansSerif, QFont::Serif, QFont::TypeWriter}) {
            QFont font(name);
            font.setStyleHint(hint);
            font.setWeight(QFont::Normal);
            EXPECT_EQ(QFontInfo(font).family(), family) << name.toStdString() << " hint " << hint;
            font.setBold(true);
            EXPECT_EQ(QFontInfo(font).family(), family) << name.toStdString() << " bold, hint " << hint;
        }
    }
    QWidget widget;
    EXPECT_EQ(QFontInfo(widget.font()).family(), family);
    EXPECT_EQ(QFontInfo(QApplication::font()).family(), family);
}
