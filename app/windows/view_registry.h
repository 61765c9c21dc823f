#pragma once
// The view classes the program can make, by class name. Each folder of views registers its
// makers in one line:
//   CViewRegistry::Instance().Add("CAbsorbanceSpectrumView", [] { return CreateSpectrumFolderView("CAbsorbanceSpectrumView"); });
// A window whose view class has no maker opens a CPlaceholderView that says so.

#include "view-document/kav_application_document.h"
#include "plotting/frame/kav_view.h"

#include <QString>

#include <functional>
#include <map>
#include <memory>

struct CStatusViewSources;

// What the program gives the views the factory makes (both made where the program starts and
// outliving every view); null: the views' defaults.
struct CViewContext {
    const CViewServices* services = nullptr;
    const CStatusViewSources* statusSources = nullptr;
};

class CViewRegistry {
public:
    using Maker = std::function<std::unique_ptr<CKavView>()>;
    // A maker that needs more of the context than the services every view is given.
    using ContextMaker = std::function<std::unique_ptr<CKavView>(const CViewContext& context)>;

    static CViewRegistry& Instance();

    // A later maker of a class name replaces the earlier one.
    void Add(const QString& className, Maker maker);
    void AddWithContext(const QString& className, ContextMaker maker);
    bool Has(const QString& className) const;
    // A new view of the class, given the context's services; none when no maker is registered.
    std::unique_ptr<CKavView> Create(const QString& className, const CViewContext& context = {}) const;

private:
    std::map<QString, ContextMaker> m_makers;
};

// Registers every view class the program has (once; later calls do nothing), with the tool
// bars their frames carry.
void RegisterAvailableViews();

// Stands in for a window whose view is not in this version: draws the window name and
// "not available in this version". The "Status" stand-in is not arranged with the others.
class CPlaceholderView : public CKavView, public IDocumentObserver {
    Q_OBJECT
public:
    static constexpr const char* kNotAvailableText = "not available in this version";

    explicit CPlaceholderView(const QString& windowName, QWidget* parent = nullptr);
    QString GetWindowName() const { return m_windowName; }
    bool IsArrangeable() const override;
    void DrawContents(QPainter& painter) override;
    void OnUpdate(IDocumentObserver* sender, EUpdateHint hint) override;
    std::string GetViewName() const override { return m_windowName.toStdString(); }

private:
    QString m_windowName;
};
