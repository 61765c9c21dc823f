#include "tests/support-qt/qt_test_environment.h"

#include <QFont>
#include <QFontDatabase>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

namespace {

// The font files of the test font, regular and bold (so that bold text is the font's own, not
// a thickened regular).
const char* const kTestFontFiles[] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
// The application's default size.
constexpr int kTestFontPointSize = 9;

QString& RegisteredFamily()
{
    static QString family;
    return family;
}

// What went wrong installing the test font; empty when it is in place.
QString& InstallError()
{
    static QString error;
    return error;
}

void InstallTestFont()
{
    const QString folder = QStringLiteral(SORVANE_TEST_FONT_DIR);
    for (const char* file : kTestFontFiles) {
        const QString path = folder + '/' + QLatin1String(file);
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty()) {
            InstallError() = "The test font " + path +
                             " cannot be registered; install fonts-dejavu-core (scripts/install-deps.sh).";
            return;
        }
        if (RegisteredFamily().isEmpty()) RegisteredFamily() = families.first();
    }
    const QString family = RegisteredFamily();
    for (const QString& name : TestFontSubstitutedFamilies()) QFont::insertSubstitution(name, family);
    QFont font(family);
    font.setPointSize(kTestFontPointSize);
    QApplication::setFont(font);
}

} // namespace

QApplication& TestApplication()
{
    static int argc = 1;
    static char* argv[] = {program_invocation_short_name, nullptr};
    // Never destroyed: tearing Qt down among the other statics at exit is not worth the risk.
    static QApplication* app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        auto* made = new QApplication(argc, argv);
        InstallTestFont();
        return made;
    }();
    return *app;
}

QString TestFontFamily()
{
    TestApplication();
    return RegisteredFamily();
}

const QStringList& TestFontSubstitutedFamilies()
{
    static const QStringList names = {
        // by name, in the views and dialogs
        "Arial", "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2", "Microsoft Sans Serif", "Tahoma", "System",
        "Times New Roman", "Courier New", "Helvetica", "Times", "Courier",
        // generic
        "Sans Serif", "Sans", "sans-serif", "Serif", "serif", "Monospace", "monospace",
    };
    return names;
}

namespace {
// Made before the first test, so that tests which never ask for it have it too; a test font
// that is not in place fails the program before any test runs.
class CQtEnvironment : public testing::Environment {
public:
    void SetUp() override
    {
        TestApplication();
        ASSERT_TRUE(InstallError().isEmpty()) << InstallError().toStdString();
    }
};
[[maybe_unused]] testing::Environment* const kQtEnvironment = testing::AddGlobalTestEnvironment(new CQtEnvironment);
} // namespace
