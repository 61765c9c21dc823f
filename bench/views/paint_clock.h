#pragma once
// The time a widget spends in its paints and the pixels they cover, for the views' benchmarks
// that compare a paint of the whole window with a paint of what a frame changed.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QWidget>

class CPaintClock : public QObject {
public:
    explicit CPaintClock(QWidget* widget) : m_widget(widget) { widget->installEventFilter(this); }
    ~CPaintClock() override { m_widget->removeEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || m_inside) return false;
        // The paint itself, timed around a delivery that passes this filter by: the scroll
        // area's own filter hands it to the view, still inside the window's paint.
        m_inside = true;
        QElapsedTimer clock;
        clock.start();
        QCoreApplication::sendEvent(m_widget, event);
        nanoseconds += clock.nsecsElapsed();
        for (const QRect& r : static_cast<QPaintEvent*>(event)->region()) pixels += double(r.width()) * r.height();
        ++paints;
        m_inside = false;
        return true;
    }
    // The share of the widget the paints covered, per frame.
    double Share(double frames) const { return pixels / (double(m_widget->width()) * m_widget->height()) / frames; }
    // The paints' figures a frame, as a benchmark's counters.
    template <typename State>
    void Report(State& state, double frames) const
    {
        state.counters["paint_us_per_frame"] = nanoseconds / 1000.0 / frames;
        state.counters["painted_share"] = Share(frames);
        state.counters["paints_per_frame"] = paints / frames;
    }

    qint64 nanoseconds = 0;
    double pixels = 0;
    int paints = 0;

private:
    QWidget* m_widget;
    bool m_inside = false;
};
