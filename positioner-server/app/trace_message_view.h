#pragma once
// The lower pane of a positioner window: the document's trace messages, oldest first. After
// an update it follows the newest message unless the user has scrolled up.

#include <QAbstractScrollArea>
#include <QStringList>

class CTovadrexDocument;

class CTraceMessageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit CTraceMessageView(CTovadrexDocument* document, QWidget* parent = nullptr);

    // The document changed: redraw, and keep to the bottom when the user was there.
    void OnUpdate();
    // What the view shows, line by line (heading first).
    QStringList Lines() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void UpdateScrollRange();
    int LineHeight() const;

    CTovadrexDocument* m_document;
};
