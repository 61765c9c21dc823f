#pragma once
// Help buttons ask for a numbered help topic. The window that owns a dialog carries the handler
// that opens it (the main window carries the program's): a request climbs from the button
// through its parent widgets, and from a window without a parent to the window it was shown over
// (its transient parent, which the main window gives dialogs made without one). When nothing
// carries a handler the request is ignored.

#include <QObject>

#include <functional>

class QWidget;

using HelpTopicHandler = std::function<void(unsigned topic)>;

class CHelpTopics : public QObject {
    Q_OBJECT

public:
    // Carried by window (a child of it, gone with it).
    CHelpTopics(QWidget& window, HelpTopicHandler handler);

    void Show(unsigned topic) const;
    // The handler from reaches: its own, a parent's or an owner window's; null when none.
    static const CHelpTopics* For(const QWidget* from);

private:
    HelpTopicHandler m_handler;
};

// Opens topic with the handler from reaches (see above); none: nothing happens.
void ShowHelpTopic(const QWidget* from, unsigned topic);
