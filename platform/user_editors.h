#pragma once
// CUserEditors: the editors and setup dialogs a computation opens when the user sets it up (the
// CLS setup's dialogs, a filter's selection dialog, an algorithm's property pages), each found
// by the interface the computation knows it by. The program fills one in app/main and hands it
// down with the questions (IUserQuestions::Editors()); a test gives the stand-ins it scripts.
// Nothing is owned: whoever gives an editor keeps it alive while the set can ask for it.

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
