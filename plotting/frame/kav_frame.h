#pragma once
// The MDI child frame of every document view. It knows the kind of view it holds by its view
// name ("Absorbance Spectrum", "Concentration History", ...), places itself in the MDI client
// area by that name, carries the bars that kind of view needs and shows the caption
// "<document> : <view name>".

#include <QMdiSubWindow>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <string>

class CKavView;
class IViewDocument;
class QVBoxLayout;

class CKavFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit CKavFrame(QWidget* parent = nullptr);
    ~CKavFrame() override;

    // The view name is set by the main frame before the frame is placed.
    void SetViewName(const QString& viewName) { m_viewName = viewName; }
    QString GetViewName() const { return m_viewName; }

    // The frame's view (owned by the frame) and the document it shows.
    void SetView(QWidget* view);
    QWidget* GetView() const { return m_view; }
    CKavView* GetKavView() const;
    IViewDocument* GetDocument() const;

    // Caption "<document title> : <view name>".
    virtual void SetViewTitle();
    // Caption "%s : %s%d" of document title, view name and n; n = 0 gives the plain caption.
    virtual void SetNumberedViewTitle(int n);
    // Closes the frame without the checks of the close handling.
    virtual void CloseFrame();

    // Where a frame of a view name goes in an MDI client rectangle.
    static QRect GetPlacement(const QString& viewName, const QRect& client);
    // Places the frame by its view name; called once the view name is set. Also creates the
    // bars that the view name calls for.
    virtual void PlaceInClient(const QRect& client);

    // The bars of a view kind are made by the folders that own them; each registers a maker for
    // the view names it serves. The maker adds its bars through AddTopBar/AddBottomBar.
    using BarMaker = std::function<void(CKavFrame& frame)>;
    static void RegisterBarMaker(const QString& viewName, BarMaker maker);
    void AddTopBar(QWidget* bar);
    void AddBottomBar(QWidget* bar);
    void CreateBars();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QString DocumentTitle() const;

    QString m_viewName;
    QWidget* m_container;
    QVBoxLayout* m_layout;
    QWidget* m_view = nullptr;
    bool m_closingDirectly = false;
    bool m_barsCreated = false;
};

// The frame of the chemical setup document: the whole client area, closes without checks.
class CChemicalSetupFrame : public CKavFrame {
    Q_OBJECT
public:
    using CKavFrame::CKavFrame;
    void PlaceInClient(const QRect& client) override;

protected:
    void closeEvent(QCloseEvent* event) override;
};
