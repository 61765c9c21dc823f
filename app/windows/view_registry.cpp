#include "app/windows/view_registry.h"

#include "plotting/spectrum/spectrum_tool_bar.h"
#include "plotting/spectrum/spectrum_views.h"

#include <QPainter>

CViewRegistry& CViewRegistry::Instance()
{
    static CViewRegistry registry;
    return registry;
}

void CViewRegistry::Add(const QString& className, Maker maker) { m_makers[className] = std::move(maker); }

bool CViewRegistry::Has(const QString& className) const { return m_makers.count(className) != 0; }

std::unique_ptr<CKavView> CViewRegistry::Create(const QString& className) const
{
    auto found = m_makers.find(className);
    return found == m_makers.end() ? nullptr : found->second();
}

void RegisterAvailableViews()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterSpectrumToolBar();
    for (const QString& name : SpectrumFolderViewClassNames())
        CViewRegistry::Instance().Add(name, [name] { return CreateSpectrumFolderView(name); });
}

CPlaceholderView::CPlaceholderView(const QString& windowName, QWidget* parent)
    : CKavView(parent), m_windowName(windowName)
{
}

bool CPlaceholderView::IsArrangeable() const { return m_windowName != QLatin1String("Status"); }

void CPlaceholderView::DrawContents(QPainter& painter)
{
    const QRect area = IsPrinting(painter) ? painter.viewport() : viewport()->rect();
    painter.drawText(area, Qt::AlignCenter, m_windowName + "\n" + kNotAvailableText);
}

void CPlaceholderView::OnUpdate(IDocumentObserver*, long, void*) { viewport()->update(); }
