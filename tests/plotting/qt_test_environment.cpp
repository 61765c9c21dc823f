// One QApplication for the whole test program, on the offscreen platform.
#include <QApplication>

#include <gtest/gtest.h>

namespace {
class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override
    {
        // QApplication reads the platform when it is constructed, so the variable has to be set
        // first; a value already in the environment is kept.
        if (qgetenv("QT_QPA_PLATFORM").isEmpty()) qputenv("QT_QPA_PLATFORM", "offscreen");
        if (!QApplication::instance()) m_app = new QApplication(m_argc, m_argv);
    }
    void TearDown() override
    {
        delete m_app;
        m_app = nullptr;
    }

private:
    // QApplication keeps references to argc and argv, so they are members that outlive m_app.
    int m_argc = 1;
    char m_name[16] = "plotting_tests";
    char* m_argv[2] = {m_name, nullptr};
    QApplication* m_app = nullptr;
};

[[maybe_unused]] ::testing::Environment* const kQtEnvironment =
    ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace
