#pragma once
// A window that carries a help handler noting the topics asked for: the owner a test gives the
// dialog whose Help button it presses.

#include "plotting/widgets/help_topic.h"

#include <QWidget>
#include <QWindow>

#include <vector>

struct CHelpRecorder {
    QWidget window;
    std::vector<unsigned> topics;

    CHelpRecorder()
    {
        new CHelpTopics(window, [this](unsigned topic) { topics.push_back(topic); });
    }
    // Owns a shown window made without a parent, as the main window owns a dialog a lower layer
    // made: the window is shown over this one.
    void Owns(QWidget& shown)
    {
        window.winId();
        if (shown.windowHandle()) shown.windowHandle()->setTransientParent(window.windowHandle());
    }
};
