#pragma once
// Every view of this folder by its class name, for the window registry: one line there,
//   registry.Add("CAbsorbanceSpectrumView", [] { return CreateSpectrumFolderView("CAbsorbanceSpectrumView"); });
// or all names of SpectrumFolderViewClassNames() in a loop.

#include <QString>
#include <QStringList>

#include <memory>

class CKavView;

// The class names: the spectrum view and its five derived views, the two interferogram views and
// the file header view.
const QStringList& SpectrumFolderViewClassNames();
// A new view of that class (no parent, no document); none for another name.
std::unique_ptr<CKavView> CreateSpectrumFolderView(const QString& className);
