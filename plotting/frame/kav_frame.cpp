#include "plotting/frame/kav_frame.h"

#include <QAction>
#include <QMenu>

#include "plotting/frame/kav_view.h"
#include "view-document/view_document.h"

#include <QCloseEvent>
#include <QVBoxLayout>

namespace {
std::map<QString, CKavFrame::BarMaker>& BarMakers()
{
    static std::map<QString, CKavFrame::BarMaker> makers;
    return makers;
}
} // namespace

CKavFrame::CKavFrame(QWidget* parent) : QMdiSubWindow(parent), m_container(new QWidget), m_layout(new QVBoxLayout)
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_container->setLayout(m_layout);
    setWidget(m_container);
    setAttribute(Qt::WA_DeleteOnClose);
    // Ctrl+F4 is the main window's Close Window: the system menu's copy of the key would make
    // it ambiguous, and then neither would close.
    if (QMenu* menu = systemMenu())
        for (QAction* action : menu->actions())
            if (action->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_F4))) action->setShortcuts({});
}

CKavFrame::~CKavFrame() = default;

void CKavFrame::SetView(QWidget* view)
{
    if (m_view) {
        m_layout->removeWidget(m_view);
        delete m_view;
    }
    m_view = view;
    if (!view) return;
    // Top bars stay above the view, bottom bars below it.
    int index = 0;
    while (index < m_layout->count() && m_layout->itemAt(index)->widget() &&
           m_layout->itemAt(index)->widget()->property("kavBottomBar").toBool() == false)
        ++index;
    m_layout->insertWidget(index, view, 1);
}

CKavView* CKavFrame::GetKavView() const { return qobject_cast<CKavView*>(m_view); }

IViewDocument* CKavFrame::GetDocument() const
{
    const CKavView* view = GetKavView();
    return view ? view->GetDocument() : nullptr;
}

QString CKavFrame::DocumentTitle() const
{
    const IViewDocument* document = GetDocument();
    return document ? QString::fromStdString(document->GetTitle()) : QString();
}

// A document without a title yet (a run still being made) gives the view's name alone, not
// a title that starts with " : ".
void CKavFrame::SetViewTitle() { SetNumberedViewTitle(0); }

void CKavFrame::SetNumberedViewTitle(int n)
{
    const QString view = n == 0 ? m_viewName : m_viewName + QString::number(n);
    const QString document = DocumentTitle();
    setWindowTitle(document.isEmpty() ? view : document + " : " + view);
}

void CKavFrame::CloseFrame()
{
    m_closingDirectly = true;
    close();
    m_closingDirectly = false;
}

void CKavFrame::closeEvent(QCloseEvent* event)
{
    if (m_closingDirectly) return QMdiSubWindow::closeEvent(event);
    IViewDocument* document = GetDocument();
    if (!m_view || (!document && GetKavView())) {
        event->ignore(); // nothing to close through the document
        return;
    }
    CKavView* view = GetKavView();
    if (!view) return QMdiSubWindow::closeEvent(event);

    if (!document->MayCloseFrame()) {
        event->ignore();
        return;
    }
    const std::string viewName = m_viewName.toStdString();
    const int viewCount = document->GetViewCount();
    QMdiSubWindow::closeEvent(event);
    if (!event->isAccepted()) return;
    // The frame is gone for the document before it hears of it, so renumbering the remaining
    // frames of that view name does not count this one.
    hide();
    view->SetDocument(nullptr);
    if (viewCount > 1) document->OnFrameClosed(viewName);
}

QRect CKavFrame::GetPlacement(const QString& viewName, const QRect& client)
{
    const int L = client.left();
    const int T = client.top();
    const int R = client.left() + client.width();
    const int B = client.top() + client.height();
    const int f = (R - L) / 5;
    if (viewName.isEmpty() || viewName == "Status" || viewName == "Background Status")
        return QRect(L, T, f, B - T);
    if (viewName == "Concentrations") return QRect(L + f, T, R - L - f, (B - T) / 2);
    if (viewName == "Concentration History") {
        // The lower half, below the concentrations.
        const int top = T + (B - T) / 2;
        return QRect(L + f, top, R - L - f, B - top);
    }
    return QRect(L + f, T, R - L - f, B - T);
}

void CKavFrame::PlaceInClient(const QRect& client)
{
    setGeometry(GetPlacement(m_viewName, client));
    CreateBars();
}

void CKavFrame::RegisterBarMaker(const QString& viewName, BarMaker maker)
{
    BarMakers()[viewName] = std::move(maker);
}

void CKavFrame::CreateBars()
{
    if (m_barsCreated) return;
    m_barsCreated = true;
    const auto it = BarMakers().find(m_viewName);
    if (it != BarMakers().end() && it->second) it->second(*this);
}

void CKavFrame::AddTopBar(QWidget* bar)
{
    if (!bar) return;
    int index = 0;
    while (index < m_layout->count() && m_layout->itemAt(index)->widget() != m_view &&
           !m_layout->itemAt(index)->widget()->property("kavBottomBar").toBool())
        ++index;
    m_layout->insertWidget(index, bar);
}

void CKavFrame::AddBottomBar(QWidget* bar)
{
    if (!bar) return;
    bar->setProperty("kavBottomBar", true);
    m_layout->addWidget(bar);
}

void CChemicalSetupFrame::PlaceInClient(const QRect& client)
{
    setGeometry(client);
    CreateBars();
}

void CChemicalSetupFrame::closeEvent(QCloseEvent* event) { QMdiSubWindow::closeEvent(event); }
