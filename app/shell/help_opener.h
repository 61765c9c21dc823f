#pragma once
// The program's help: help/index.html beside the program, one anchor per topic
// ("index.html#topic-122"), shown in the main window's help window (help_window.h) or by the
// opener the program was given (a test records what would be opened).

#include <QUrl>

#include <functional>
#include <string>

using HelpOpener = std::function<bool(const QUrl&)>;

// The help file's path: the program folder's help/index.html, or an installed program's
// share/sorvane/help/index.html when only that exists.
std::string GetHelpFilePath();

// Opens the contents (topic 0) or one topic with opener. A missing help file is named in a box,
// and so is the page to open by hand when the opener could not show it; false then.
bool OpenHelpTopic(int topic, const HelpOpener& opener);
// The box that names the page to open by hand, over the window that asked; it offers to copy
// the page's address to the clipboard.
void ShowHelpAddress(const QUrl& url);
