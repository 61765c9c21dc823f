#include "app/shell/help_window.h"

#include <algorithm>

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFrame>
#include <QFontMetrics>
#include <QVBoxLayout>
#include <QWindow>

void LaunchDesktopBrowser(const QUrl& url, std::function<void(bool shown)> done)
{
    // xdg-open says by its exit code when the desktop has no program for the page. It is left to
    // run (it may wait for the browser it started) and cleans up after itself; the program goes
    // on at once.
    auto* process = new QProcess;
    QObject::connect(process, &QProcess::errorOccurred, process, [process, done](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        done(false);
        process->deleteLater();
    });
    QObject::connect(process, &QProcess::finished, process, [process, done](int code, QProcess::ExitStatus status) {
        done(status == QProcess::NormalExit && code == 0);
        process->deleteLater();
    });
    process->start(QStringLiteral("xdg-open"), {url.toString()});
}

CHelpWindow::CHelpWindow(QWidget* owner, BrowserLauncher launcher)
    // A dialog-type window: the window manager keeps it in front of the window it belongs to.
    : QWidget(owner, Qt::Dialog | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint), m_owner(owner), m_launcher(std::move(launcher)), m_text(new QTextBrowser(this)),
      m_outside(new QPushButton(tr("Open in &Browser"), this)), m_note(new QLabel(this))
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(tr("Sorvane Help"));
    // Not modal, and not blocked by the modal dialog it is shown over (see ShowPage).
    setWindowModality(Qt::NonModal);
    m_text->setObjectName(QStringLiteral("HelpPage"));
    m_text->setOpenLinks(true);
    m_text->setOpenExternalLinks(false);
    m_outside->setObjectName(QStringLiteral("OpenInBrowser"));
    m_note->setObjectName(QStringLiteral("HelpNote"));
    m_note->setWordWrap(true);
    m_note->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    m_note->hide();

    auto* back = new QPushButton(tr("&Back"), this);
    back->setObjectName(QStringLiteral("HelpBack"));
    back->setEnabled(false);
    auto* contents = new QPushButton(tr("&Contents"), this);
    contents->setObjectName(QStringLiteral("HelpContents"));
    auto* close = new QPushButton(tr("Close"), this);
    connect(back, &QPushButton::clicked, m_text, &QTextBrowser::backward);
    connect(m_text, &QTextBrowser::backwardAvailable, back, &QPushButton::setEnabled);
    connect(contents, &QPushButton::clicked, this, [this] {
        QUrl top = m_text->source();
        top.setFragment(QString());
        m_text->setSource(top);
        ScrollToSection(QStringLiteral("contents"));
    });
    connect(close, &QPushButton::clicked, this, &QWidget::close);
    connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, &QWidget::close);
    connect(m_outside, &QPushButton::clicked, this, &CHelpWindow::OpenInOutsideBrowser);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(contents);
    buttons->addStretch(1);
    buttons->addWidget(m_outside);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(buttons);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_note);
    resize(720, 620);
}

void CHelpWindow::ShowPage(const QUrl& url)
{
    m_note->clear();
    m_note->hide();
    QUrl page = url;
    if (page.fragment().isEmpty()) page.setFragment(QStringLiteral("contents"));
    m_text->setSource(page);
    // Over the dialog that asked, when one is up: the window manager keeps it in front of that
    // dialog, and the dialog's modality does not shut it out.
    QWidget* over = QApplication::activeModalWidget();
    if (!over) over = m_owner ? m_owner->window() : nullptr;
    if (!isVisible() && over) {
        // Beside the window that asked (right of it, else left of it), whole on its screen.
        const QRect area = over->screen() ? over->screen()->availableGeometry() : QRect(0, 0, 1280, 800);
        const QRect asking = over->frameGeometry();
        const int frameExtra = std::max(0, frameGeometry().height() - height());
        const QSize wanted = QSize(720, 620).boundedTo(QSize(area.width(), area.height() - std::max(frameExtra, 32)));
        int x = asking.right() + 1;
        if (x + wanted.width() > area.right() + 1) x = asking.left() - wanted.width();
        if (x < area.left()) x = area.right() + 1 - wanted.width();
        const int y = std::clamp(asking.top(), area.top(), std::max(area.top(), area.bottom() + 1 - wanted.height() - 32));
        resize(wanted);
        move(x, y);
    }
    winId();
    QWindow* owning = over ? over->windowHandle() : nullptr;
    if (owning && windowHandle() && windowHandle()->transientParent() != owning) {
        // The window manager reads whom it belongs to when it is mapped.
        if (isVisible()) hide();
        windowHandle()->setTransientParent(owning);
    }
    show();
    // Once shown the page has the width it is laid out at: a section scrolled to before would
    // move when the lines fold anew.
    ScrollToSection(page.fragment());
    raise();
    activateWindow();
}

void CHelpWindow::ScrollToSection(const QString& anchor)
{
    QTextFrame* root = m_text->document()->rootFrame();
    QTextFrameFormat format = root->frameFormat();
    const qreal room = std::max(0, m_text->viewport()->height() - 2 * QFontMetrics(m_text->font()).height());
    if (format.bottomMargin() != room) {
        format.setBottomMargin(room);
        root->setFrameFormat(format);
    }
    if (!anchor.isEmpty()) m_text->scrollToAnchor(anchor);
}

QUrl CHelpWindow::Page() const { return m_text->source(); }

QString CHelpWindow::Note() const { return m_note->text(); }

void CHelpWindow::OpenInOutsideBrowser()
{
    const QUrl page = m_text->source();
    m_note->setText(tr("Opening the page in the desktop's browser..."));
    m_note->show();
    m_launcher(page, [window = QPointer<CHelpWindow>(this), page](bool shown) {
        if (!window) return;
        if (shown) {
            window->m_note->clear();
            window->m_note->hide();
            return;
        }
        window->m_note->setText(tr("No browser could show the page: this desktop has none for it. Open %1 in a browser.")
                                    .arg(page.toString()));
        window->m_note->show();
    });
}
