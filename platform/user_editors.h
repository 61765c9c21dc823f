#pragma once
// CUserEditors: the editors and setup dialogs a computation opens when the user sets it up (the
// CLS setup's dialogs, a filter's selection dialog, an algorithm's property pages) and what a
// setup is checked against (the chemical database), each found by the interface it is known by.
// The program fills one in app/main and hands it down with the questions (IUserQuestions::
// Editors()); a test gives its stand-ins. Nothing is owned: the giver keeps each one alive.

#include <typeindex>
#include <typeinfo>
#include <unordered_map>

class CUserEditors {
public:
    // Gives the editor of interface T; null takes it out again.
    template <class T>
    void Give(T* editor)
    {
        if (editor)
            m_editors[std::type_index(typeid(T))] = editor;
        else
            m_editors.erase(std::type_index(typeid(T)));
    }
    // The editor of interface T, or null when none was given.
    template <class T>
    T* Find() const
    {
        const auto found = m_editors.find(std::type_index(typeid(T)));
        return found == m_editors.end() ? nullptr : static_cast<T*>(found->second);
    }

private:
    std::unordered_map<std::type_index, void*> m_editors;
};
