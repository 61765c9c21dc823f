#include "plotting/widgets/help_topic.h"

#include <QApplication>
#include <QWidget>
#include <QWindow>

namespace {
const CHelpTopics* CarriedBy(const QWidget& widget)
{
    return widget.findChild<const CHelpTopics*>(QString(), Qt::FindDirectChildrenOnly);
}

// The widget of the window a parentless one was shown over, if it has one.
const QWidget* OwnerOf(const QWidget& window)
{
    const QWindow* handle = window.windowHandle();
    const QWindow* owner = handle ? handle->transientParent() : nullptr;
    if (!owner) return nullptr;
    for (const QWidget* candidate : QApplication::topLevelWidgets())
        if (candidate->windowHandle() == owner) return candidate;
    return nullptr;
}
} // namespace

CHelpTopics::CHelpTopics(QWidget& window, HelpTopicHandler handler) : QObject(&window), m_handler(std::move(handler))
{
    setObjectName(QStringLiteral("HelpTopics"));
}

void CHelpTopics::Show(unsigned topic) const
{
    if (m_handler) m_handler(topic);
}

const CHelpTopics* CHelpTopics::For(const QWidget* from)
{
    // Bounded: a chain of owners that loops back is not followed for ever.
    for (int windows = 0; from && windows < 32; ++windows) {
        const QWidget* w = from;
        for (; w; w = w->parentWidget()) {
            if (const CHelpTopics* topics = CarriedBy(*w)) return topics;
            if (!w->parentWidget()) break;
        }
        from = w ? OwnerOf(*w) : nullptr;
    }
    return nullptr;
}

void ShowHelpTopic(const QWidget* from, unsigned topic)
{
    if (const CHelpTopics* topics = CHelpTopics::For(from)) topics->Show(topic);
}
