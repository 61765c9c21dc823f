/*
 * Maps view class names to functions that make the views, so a window can be built from a name
 * alone. RegisterAvailableViews fills the one shared registry and has to run before Create can
 * find these names. Create looks up the maker, calls it with the context and then hands the view
 * its services. CPlaceholderView draws a window's name with a not-available text.
 */
#include "app/windows/view_registry.h"

#include "analysis/emission/ui/emission_rate_view.h"
#include "views/library-search/spectral_library_search_views.h"
#include "analysis/nea/ui/nea_noise_view.h"
#include "setup/chemical-setup-views/setup_view_makers.h"

#include "views/averaging/conc_history_view.h"
#include "views/averaging/concentration_averaging_setup_view.h"
#include "views/concentrations/current_intercepts_view.h"
#include "views/history/concentration_history_text_view.h"
#include "views/history/concentration_history_view.h"
#include "views/rose/concentration_pollution_rose_view.h"
#include "views/status/status_view.h"
#include "views/text-results/text_results_view.h"

#include "plotting/spectrum/spectrum_tool_bar.h"
#include "plotting/spectrum/spectrum_views.h"

#include <QPainter>

CViewRegistry& CViewRegistry::Instance()
{
    static CViewRegistry registry;
    return registry;
}

void CViewRegistry::Add(const QString& className, Maker maker)
{
    // The wrapper drops the context, so plain and context makers share one map and Create calls
    // both the same way. Adding a name again replaces its earlier maker.
    m_makers[className] = [maker = std::move(maker)](const CViewContext&) { return maker(); };
}

void CViewRegistry::AddWithContext(const QString& className, ContextMaker maker) { m_makers[className] = std::move(maker); }

bool CViewRegistry::Has(const QString& className) const { return m_makers.count(className) != 0; }

std::unique_ptr<CKavView> CViewRegistry::Create(const QString& className, const CViewContext& context) const
{
    auto found = m_makers.find(className);
    // An unknown name gives null, as does a maker that returns nothing, so callers must check the
    // result.
    if (found == m_makers.end()) return nullptr;
    std::unique_ptr<CKavView> view = found->second(context);
    // Services are set after construction, so a view's constructor cannot use them yet.
    if (view) view->SetServices(context.services);
    return view;
}

void RegisterAvailableViews()
{
    // The flag makes repeated calls harmless: the tool bars and makers are registered once per
    // process.
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    RegisterSpectrumToolBar();
    for (const QString& name : SpectrumFolderViewClassNames())
        CViewRegistry::Instance().Add(name, [name] { return CreateSpectrumFolderView(name); });

    // The report and history views.
    RegisterHistoryGraphToolBar();
    RegisterConcentrationRoseToolBar();
    CViewRegistry& registry = CViewRegistry::Instance();
    // The make functions return raw pointers, which the unique_ptr takes over. The pointer is
    // captured by value because the stored maker outlives this function.
    const auto add = [&registry](const QString& name, CKavView* (*make)()) {
        registry.Add(name, [make] { return std::unique_ptr<CKavView>(make()); });
    };
    // The parent is null so that the unique_ptr is the view's sole owner; a Qt parent would delete
    // it as well.
    const auto addWithParent = [&registry](const QString& name, CKavView* (*make)(QWidget*)) {
        registry.Add(name, [make] { return std::unique_ptr<CKavView>(make(nullptr)); });
    };
    // The View* argument is only there to deduce the type, which is why a null pointer is enough.
    // These views take their status sources from the context and so need AddWithContext.
    const auto statusMaker = []<class View>(View*) {
        return [](const CViewContext& context) -> std::unique_ptr<CKavView> {
            auto view = std::make_unique<View>();
            view->SetSources(context.statusSources);
            return view;
        };
    };
    registry.AddWithContext("CStatusView", statusMaker(static_cast<CStatusView*>(nullptr)));
    registry.AddWithContext("CStatusBackView", statusMaker(static_cast<CStatusBackView*>(nullptr)));
    addWithParent("CConcentrationsView", &MakeConcentrationsView);
    addWithParent("CTextResultsView", &MakeTextResultsView);
    add("CConcHistoryView", &MakeConcHistoryView);
    add("CConcentrationAveragingSetupView", &MakeConcentrationAveragingSetupView);
    add("CConcentrationPollutionRoseView", &MakeConcentrationPollutionRoseView);
    add("CConcentrationHistoryView", &MakeConcentrationHistoryView);
    add("CConcHistoryTextView", &MakeConcentrationHistoryTextView);
    // The setup views bring their own table of names and makers, so a new one there is registered
    // without a change here.
    for (const auto& [name, make] : SetupViewMakers()) add(name, make);
    addWithParent("CNeaNoiseView", &MakeNeaNoiseView);
    addWithParent("CNeaNoiseAbsorbanceView", &MakeNeaNoiseAbsorbanceView);
    addWithParent("CEmissionRateView", &MakeEmissionRateView);
    add("CSpectralLibrarySearchGraphicView", &MakeSpectralLibrarySearchGraphicView);
    add("CSpectralLibrarySearchHistoryView", &MakeSpectralLibrarySearchHistoryGraphicView);
    add("CSpectralLibrarySearchTextView", &MakeSpectralLibrarySearchTextView);
}

CPlaceholderView::CPlaceholderView(const QString& windowName, QWidget* parent)
    : CKavView(parent), m_windowName(windowName)
{
}

bool CPlaceholderView::IsArrangeable() const { return m_windowName != QLatin1String("Status"); }

void CPlaceholderView::DrawContents(QPainter& painter)
{
    // A printing painter has its own page area, so the text is centred on that and not on the
    // widget's visible part.
    const QRect area = IsPrinting(painter) ? painter.viewport() : viewport()->rect();
    painter.drawText(area, Qt::AlignCenter, m_windowName + "\n" + kNotAvailableText);
}

void CPlaceholderView::OnUpdate(IDocumentObserver*, EUpdateHint) { viewport()->update(); }
