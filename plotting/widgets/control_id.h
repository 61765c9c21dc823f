#pragma once
// Dialog controls keep their numeric ids (tests, help and the dialogs' own code find them by
// id): the id is the control's object name.

#include <QString>
#include <QWidget>

inline void SetControlId(QWidget* control, int id) { control->setObjectName(QString::number(id)); }

template <typename T = QWidget>
T* FindControl(const QWidget* parent, int id)
{
    return parent->findChild<T*>(QString::number(id));
}
