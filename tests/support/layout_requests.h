#pragma once
// Counts the layout passes widgets are asked for: a live loop's messages and progresses should
// ask for none once the bars have their size; and the paints a widget gets.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTest>

#include <map>

class CLayoutRequests : public QObject {
public:
    std::map<QObject*, int> count;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest) ++count[watched];
        return false;
    }
};

class CPaints : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Lets the posted layout requests and paints of a step arrive.
inline void SettleLayoutRequests()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        QTest::qWait(5);
    }
}
