#pragma once
// The document window: a splitter with the positioner view above the trace view.

#include <QSplitter>
#include <QWidget>

class CTovadrexDocument;
class CTovadrexView;
class CTraceMessageView;

class CTovadrexFrame : public QWidget {
    Q_OBJECT
public:
    // Makes both views; the positioner view reports itself to the document.
    explicit CTovadrexFrame(CTovadrexDocument* document, QWidget* parent = nullptr);

    CTovadrexDocument* GetDocument() const { return m_document; }
    CTovadrexView* PositionerView() const { return m_positionerView; }
    CTraceMessageView* TraceView() const { return m_traceView; }
    QSplitter* Splitter() const { return m_splitter; }

private:
    CTovadrexDocument* m_document;
    QSplitter* m_splitter;
    CTovadrexView* m_positionerView;
    CTraceMessageView* m_traceView;
};
