/*
 * Builds the window's two panes, hands the positioner view to the document and redraws both panes
 * whenever the document signals a change.
 */
#include "positioner-server/app/tovadrex_frame.h"

#include "positioner-server/app/tovadrex_document.h"
#include "positioner-server/app/tovadrex_view.h"
#include "positioner-server/app/trace_message_view.h"

#include <QScrollArea>
#include <QVBoxLayout>

CTovadrexFrame::CTovadrexFrame(CTovadrexDocument* document, QWidget* parent) : QWidget(parent), m_document(document)
{
    m_splitter = new QSplitter(Qt::Vertical, this);
    auto* scroll = new QScrollArea(m_splitter);
    // Made without a parent because setWidget gives the scroll area ownership.
    m_positionerView = new CTovadrexView(document);
    scroll->setWidget(m_positionerView);
    scroll->setWidgetResizable(true);
    m_traceView = new CTraceMessageView(document, m_splitter);
    m_splitter->addWidget(scroll);
    m_splitter->addWidget(m_traceView);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_splitter);
    document->SetView(m_positionerView);
    connect(document, &CTovadrexDocument::ViewsNeedUpdate, this, [this] {
        // The size hint depends on the width of the angle texts, so the layout must ask for it
        // again.
        m_positionerView->updateGeometry();
        m_positionerView->update();
        m_traceView->OnUpdate();
    });
    // Keeps GetDocument from returning a dangling pointer when the document goes before the
    // window.
    connect(document, &QObject::destroyed, this, [this] { m_document = nullptr; });
    setWindowTitle(document->objectName());
    resize(420, 360);
}
