#pragma once
// CSoundListBox: the list of sound events; each enabled row shows a speaker mark at its left.

#include <QListWidget>

class CSoundListBox : public QListWidget {
    Q_OBJECT
public:
    explicit CSoundListBox(QWidget* parent = nullptr);

    void AddEvent(const QString& name, bool enabled);
    bool IsEnabled(int row) const;
    void SetEnabled(int row, bool enabled);

    // Width of the mark's column, in pixels.
    static constexpr int kMarkWidth = 16;
};
