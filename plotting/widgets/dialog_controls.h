#pragma once
// The controls of a dialog by their numbers (the numbers its tests and help name them
// by): each control's object name is "control" + its number.

#include <QWidget>

#include <utility>
#include <vector>

class CDialogControls {
public:
    template <class T>
    T* Add(int id, T* control)
    {
        control->setObjectName(QStringLiteral("control%1").arg(id));
        m_controls.emplace_back(id, control);
        return control;
    }
    template <class T>
    T* Get(int id) const
    {
        for (const auto& [number, control] : m_controls)
            if (number == id) return qobject_cast<T*>(control);
        return nullptr;
    }
    // Gives the control the input focus (the dialog's focus, also while it is not active).
    void Focus(int id) const
    {
        if (QWidget* control = Get<QWidget>(id)) control->setFocus(Qt::OtherFocusReason);
    }

private:
    std::vector<std::pair<int, QWidget*>> m_controls;
};
