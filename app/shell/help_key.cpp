/*
 * F1 handling for the whole application. An event filter on the application object picks the key
 * press out of the event stream and passes the focused widget to ShowHelpFor, which tries sources
 * from the most specific to the least. First comes a helpTopic property on the widget or its
 * parents, then a dialog's own Help button, and for the main window the table that maps a document
 * window's view name to a topic number. Topic 0 stands for the contents wherever nothing better is
 * found.
 */
#include "app/shell/help_key.h"

#include "plotting/frame/kav_frame.h"
#include "plotting/widgets/help_topic.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QMdiArea>
#include <QPushButton>
#include <QVariant>

namespace {
// The help's pages for the document windows, one per family of windows.
constexpr int kHelpTopicStatusWindows = 301;
constexpr int kHelpTopicSpectrumWindows = 302;
constexpr int kHelpTopicConcentrationWindows = 303;
constexpr int kHelpTopicSetupWindows = 304;
constexpr int kHelpTopicTestRunWindows = 305;
constexpr int kHelpTopicChemicalSetup = 88;

struct CWindowTopic {
    const char* viewName;
    int topic;
};
// Matched by exact text against what GetViewName returns, so a view that is renamed or added
// without an entry here opens the contents instead.
const CWindowTopic kWindowTopics[] = {
    {"Status", kHelpTopicStatusWindows},
    {"Background Status", kHelpTopicStatusWindows},
    {"Absorbance Spectrum", kHelpTopicSpectrumWindows},
    {"Transmittance Spectrum", kHelpTopicSpectrumWindows},
    {"Signal Single Beam Spectrum", kHelpTopicSpectrumWindows},
    {"Background Single Beam Spectrum", kHelpTopicSpectrumWindows},
    {"Signal Interferogram", kHelpTopicSpectrumWindows},
    {"Background Interferogram", kHelpTopicSpectrumWindows},
    {"Arbitrary Spectrum", kHelpTopicSpectrumWindows},
    {"NEA Noise Absorbance", kHelpTopicSpectrumWindows},
    {"Baseline Distortion", kHelpTopicSpectrumWindows},
    {"Concentrations", kHelpTopicConcentrationWindows},
    {"Concentrations Text", kHelpTopicConcentrationWindows},
    {"Concentration History", kHelpTopicConcentrationWindows},
    {"Concentration History Text", kHelpTopicConcentrationWindows},
    {"Concentration Averages", kHelpTopicConcentrationWindows},
    {"Concentration Rose", kHelpTopicConcentrationWindows},
    {"Emission Rate", kHelpTopicConcentrationWindows},
    {"NEA Noise", kHelpTopicConcentrationWindows},
    {"Spectral Library Search", kHelpTopicConcentrationWindows},
    {"Spectral Library Search Text", kHelpTopicConcentrationWindows},
    {"Spectral Library Search History", kHelpTopicConcentrationWindows},
    {"Chemical Setup", kHelpTopicChemicalSetup},
    {"Chemical Region Info", kHelpTopicSetupWindows},
    {"Concentration Averaging Setup", kHelpTopicSetupWindows},
    {"Adaptive Background Filtering Setup", kHelpTopicSetupWindows},
    {"File Header", kHelpTopicSetupWindows},
    {"Alignment", kHelpTopicTestRunWindows},
    {"FTIR Peak Amplitude Search", kHelpTopicTestRunWindows},
};

// The dialog's Help button: a button box's, else a push button named Help.
QPushButton* HelpButtonOf(QWidget* window)
{
    // A disabled Help button is passed over here, so the search goes on to the other boxes and
    // then to plain push buttons.
    for (QDialogButtonBox* box : window->findChildren<QDialogButtonBox*>())
        if (QPushButton* help = box->button(QDialogButtonBox::Help); help && help->isEnabled()) return help;
    // The mnemonic mark is dropped before comparing, so "&Help" and "HELP" both match, while "Help
    // Topics" does not.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->isEnabled() && button->text().remove('&').compare(QStringLiteral("Help"), Qt::CaseInsensitive) == 0)
            return button;
    return nullptr;
}
} // namespace

CHelpKey::CHelpKey(QWidget* mainWindow) : QObject(mainWindow), m_main(mainWindow)
{
    // A filter on the application sees the events of every object in the main thread, so no window
    // has to handle F1 itself. Qt drops the filter when this object is destroyed with its parent.
    qApp->installEventFilter(this);
}

int CHelpKey::WindowHelpTopic(const QString& viewName)
{
    for (const CWindowTopic& entry : kWindowTopics)
        if (viewName == QLatin1String(entry.viewName)) return entry.topic;
    return 0;
}

bool CHelpKey::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress) return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // The keypad flag is masked out and does not count as a modifier; Shift+F1 or Ctrl+F1 goes on
    // to the widget.
    if (key->key() != Qt::Key_F1 || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) return false;
    // Qt delivers a key to the native window object before the widget. That first delivery is let
    // through, as it has no widget to look up a topic for.
    if (!watched->isWidgetType()) return false;
    // The first to receive the key is the widget with the focus.
    ShowHelpFor(static_cast<QWidget*>(watched));
    // Consuming the key keeps it from travelling up to the parent widgets, where it would pass
    // this filter again.
    return true;
}

void CHelpKey::ShowHelpFor(QWidget* focused)
{
    // A modal dialog comes before the focused widget's window. If the focus lies outside that
    // dialog, the property search below ends at once and the dialog's Help button decides.
    QWidget* window = QApplication::activeModalWidget();
    if (!window) window = focused ? focused->window() : QApplication::activeWindow();
    if (!window) window = m_main;
    // A widget may name its topic itself.
    for (QWidget* w = focused; w && w->window() == window; w = w->parentWidget())
        if (const QVariant topic = w->property("helpTopic"); topic.isValid()) {
            // The nearest widget wins, and a property set to 0 still counts as valid, so it opens
            // the contents and ends the search.
            ShowHelpTopic(w, topic.toUInt());
            return;
        }
    if (window != m_main) {
        // A dialog's topic is the one its Help button opens.
        if (QPushButton* help = HelpButtonOf(window)) help->click();
        else ShowHelpTopic(window, 0);
        return;
    }
    CKavFrame* frame = nullptr;
    // The focus may sit deep inside a document window, so the parents are climbed to its frame.
    // With the focus elsewhere, as on a toolbar, the MDI area's current window is used.
    for (QWidget* w = focused; w && !frame; w = w->parentWidget()) frame = qobject_cast<CKavFrame*>(w);
    if (!frame)
        if (auto* area = m_main->findChild<QMdiArea*>()) frame = qobject_cast<CKavFrame*>(area->currentSubWindow());
    ShowHelpTopic(m_main, frame ? static_cast<unsigned>(WindowHelpTopic(frame->GetViewName())) : 0u);
}
